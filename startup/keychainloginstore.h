#pragma once

#include <zyl/startup/iloginsecretstore.h>

// The start-up login and its password as one entry of the desktop's
// credential store (service "weftline-zyl", key "startup-login").
class CKeychainLoginStore : public ILoginSecretStore
{
public:
    explicit CKeychainLoginStore(int a_timeoutMs = 5000);

    Answer read(Entry& a_entry) override;
    Answer write(Entry const& a_entry) override;
    Answer remove() override;

private:
    int m_timeoutMs;
};
