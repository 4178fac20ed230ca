#pragma once

#include <zyl/settings/secretkeystore.h>

#include <optional>

// A credential store in memory; reachable or not as the test says.
class CMemoryKeyStore : public NSettings::ISecretKeyStore
{
public:
    std::optional<QByteArray> readKey() override
    {
        ++reads;
        return reachable && !key.isEmpty() ? std::optional<QByteArray>(key) : std::nullopt;
    }
    bool writeKey(QByteArray const& a_key) override
    {
        if (reachable)
            key = a_key;
        return reachable;
    }
    QString name() const override { return QStringLiteral("memory"); }

    bool reachable = true;
    QByteArray key;
    int reads = 0;
};
