// The library's one lock object (an unnamed mutex the owning thread may take again), and the
// holder under which the network client is created.
#pragma once

#include <mutex>

class CMutex {
public:
    // A new, free mutex; null when memory runs out.
    static CMutex* Create();
    virtual ~CMutex() = default;
    virtual void Lock();    // waits without time limit
    virtual void Unlock();

private:
    CMutex() = default;
    std::recursive_mutex m_Handle;
};

class CMutexHolder {
public:
    CMutexHolder() : m_Mutex(CMutex::Create()) {}
    ~CMutexHolder() { delete m_Mutex; }
    CMutexHolder(const CMutexHolder&) = delete;
    CMutexHolder& operator=(const CMutexHolder&) = delete;

    CMutex* GetMutex() const { return m_Mutex; }
    void Lock() {
        if (m_Mutex) m_Mutex->Lock();
    }
    void Unlock() {
        if (m_Mutex) m_Mutex->Unlock();
    }

private:
    CMutex* m_Mutex;
};

// Calls the function with the object and answers the object, for use inside a chained expression.
template <typename T, typename F>
T* CallOnThis(T* object, F function) {
    function(object);
    return object;
}
