#pragma once

#include <weftline/sequence/check_exception.h>
#include <weftline/sequence/logic_error.h>
#include <zyl/protocol/protocolproperties.h>

#include <QDomNode>
#include <QString>

#include <stdexcept>

// The errors that completed kernel operations carry inside a
// sequence::exception; the connection bridge wraps them into notifications.
namespace kernel {

// The kernel's name of a protocol error code; "unknown error" above the table.
QString protocolErrorName(int a_code);

// The user's text of a protocol error code, in the program's language:
// "Ошибка протокола (код <code>): <name>".
QString protocolErrorText(int a_code);

// what() is "protocol error <code>: <name>" for the log; info() is the
// user's text, which is what a notification of it shows.
class protocolError : public ILogicError, public std::logic_error
{
public:
    explicit protocolError(NZylNetwork::NErrors::ProtocolErrors a_code);

    NZylNetwork::NErrors::ProtocolErrors code() const { return m_code; }

    QString info() const override;
    // A code has no details.
    void setProperty(QString const& a_name, QVariant const& a_value) override;
    QVariant property(QString const& a_name) const override;

private:
    NZylNetwork::NErrors::ProtocolErrors m_code;
};

class operationError : public protocolError
{
public:
    using protocolError::protocolError;
};

// Made for NotFound.
class objectNotFound : public operationError
{
public:
    using operationError::operationError;
};

// Made for NoImplement.
class commandNotImplemented : public operationError
{
public:
    using operationError::operationError;
};

// Made for OperationRejected.
class operationRejected : public operationError
{
public:
    using operationError::operationError;
};

// The plug-in reported a change the kernel cannot match to its model.
class connectionCooperationError : public BaseLogicError
{
public:
    connectionCooperationError();
};

// The account is not in a state to start the operation; no code.
class accountNotReadyError : public BaseLogicError
{
public:
    accountNotReadyError();
};

class contactListNotLoadedError : public accountNotReadyError
{
public:
    char const* what() const noexcept override;
};

class accountDisconnectedError : public accountNotReadyError
{
public:
    char const* what() const noexcept override;
};

} // namespace kernel

namespace NKernel {

// A check exception of the factories, with the node and line it is about.
class CFactoryException : public CCheckException
{
protected:
    CFactoryException(QString const& a_message, QDomNode const& a_node, qint32 a_line);

private:
    QDomNode m_node;
    qint32 m_line;
};

// A uin the factories could not resolve; "%1" of the message is the uin.
class CUinResolvException : public CFactoryException
{
public:
    CUinResolvException(QString const& a_uin, QString const& a_message);

    QString uin() const { return m_uin; }
    QString message() const override;

private:
    QString m_uin;
};

} // namespace NKernel
