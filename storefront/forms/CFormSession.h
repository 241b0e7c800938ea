// What form actions ask of the menu session that hosts the form window: ending the session and
// the two connection flags. The front end hands one to its form window.
#pragma once

class CFormSession {
public:
    virtual ~CFormSession() = default;
    virtual void EndMenuSession() = 0;
    virtual bool IsAlwaysConnected() const = 0;
    virtual void SetAlwaysConnected(bool on) = 0;
    virtual bool DidLastWebAccessSucceed() const = 0;
    virtual void SetLastWebAccessSucceeded(bool on) = 0;
};
