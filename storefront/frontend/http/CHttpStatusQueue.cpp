// The status-event queue and the HTTP mutex.
#include "storefront/frontend/http/CHttpStatusQueue.h"

#include "storefront/core/os/CMutex.h"

// A function-local static, so the process has one mutex, built on the first call.
CMutexHolder& GetHttpMutex() {
    static CMutexHolder mutex;
    return mutex;
}

void CHttpStatusQueue::Append(CHttpStatusEvent* event) {
    if (!event) return;
    // Clearing the link means an event that was linked before cannot drag an old chain into the
    // queue.
    event->next = nullptr;
    if (m_Tail)
        m_Tail->next = event;
    else
        m_Head = event;
    m_Tail = event;
    ++m_Count;
}

CHttpStatusEvent* CHttpStatusQueue::Pop() {
    CHttpStatusEvent* event = m_Head;
    if (!event) return nullptr;
    m_Head = event->next;
    // Once the queue is empty, the tail is reset so that the next Append sets the head again.
    if (!m_Head) m_Tail = nullptr;
    --m_Count;
    event->next = nullptr;
    return event;
}

// Every remaining event is deleted, so only events made with new may be appended.
void CHttpStatusQueue::Clear() {
    while (CHttpStatusEvent* event = Pop()) delete event;
}
