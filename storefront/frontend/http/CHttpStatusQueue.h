// The status events a transport reports, copied on whatever thread reports them and drained by the
// client on the main thread; every access holds the HTTP mutex.
#pragma once

#include <cstdint>

struct CHttpStatusEvent {
    int32_t status = 0;
    uint8_t hasInfo = 0;
    // Text events keep at most 255 characters and a terminating zero; handle and count events
    // their first 8 bytes.
    union {
        char text[256];
        uint8_t bytes[8];
    } info{};
    uint32_t infoLength = 0;  // as the transport gave it
    CHttpStatusEvent* next = nullptr;
};

class CHttpStatusQueue {
public:
    CHttpStatusQueue() = default;
    ~CHttpStatusQueue() { Clear(); }
    CHttpStatusQueue(const CHttpStatusQueue&) = delete;
    CHttpStatusQueue& operator=(const CHttpStatusQueue&) = delete;

    void Append(CHttpStatusEvent* event);
    // The oldest event, now the caller's to delete; null when empty.
    CHttpStatusEvent* Pop();
    void Clear();
    uint32_t GetCount() const { return m_Count; }

private:
    CHttpStatusEvent* m_Head = nullptr;
    CHttpStatusEvent* m_Tail = nullptr;
    uint32_t m_Count = 0;
};

// The HTTP mutex: one for the process, taken by the status callback, the queue's drain and the
// client's creation.
class CMutexHolder;
CMutexHolder& GetHttpMutex();
