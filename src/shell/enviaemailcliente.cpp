/*
 * Builds the argument list for the desktop mail handler from address lists, subject, body and
 * attachments, then starts it through the replaceable Launcher and answers its exit code.
 * Addresses are split on ';', and any that starts with '-' is refused before anything is started.
 * The default launcher finds the program on the PATH and waits for it, and a missing program or a
 * failed start becomes SemCliente.
 */
#include "enviaemailcliente.h"

#include "kxexception.h"

#include <QProcess>
#include <QStandardPaths>

namespace enviaemailcliente {

int RunAndWait(const QString& program, const QStringList& arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return TEnviaEmailCliente::SemCliente;
    const int result = QProcess::execute(path, arguments);
    // QProcess::execute answers -2 when the program cannot be started and -1 when it crashes; both
    // become SemCliente.
    return result < 0 ? TEnviaEmailCliente::SemCliente : result;
}

void AddAddresses(QStringList& arguments, const QString& option, const QString& lista)
{
    for (const QString& entry : TEnviaEmailCliente::SeparaLista(lista)) {
        if (entry.isEmpty())
            continue;
        // The handler would take it for one of its options.
        if (entry.startsWith(QLatin1Char('-')))
            throw EKxError(QStringLiteral("-Endereço de e-mail inválido: %1").arg(entry));
        // An empty option adds the entry as a bare argument, which is how the To addresses are
        // passed.
        if (!option.isEmpty())
            arguments << option;
        arguments << entry;
    }
}

}  // namespace enviaemailcliente

TEnviaEmailCliente::TLauncher TEnviaEmailCliente::Launcher = &enviaemailcliente::RunAndWait;

QString TEnviaEmailCliente::Programa()
{
    return QStringLiteral("xdg-email");
}

bool TEnviaEmailCliente::ClienteDisponivel()
{
    return !QStandardPaths::findExecutable(Programa()).isEmpty();
}

QStringList TEnviaEmailCliente::SeparaLista(const QString& lista)
{
    if (lista.isEmpty())
        return {};
    QStringList entries = lista.split(QLatin1Char(';'));
    // For example, "a@x; b@y;" splits into "a@x", " b@y" and "", and the final empty entry is
    // dropped before trimming. Only the last one is dropped: "a;;b" keeps its middle empty entry,
    // which AddAddresses skips.
    if (entries.last().isEmpty())
        entries.removeLast();
    for (QString& entry : entries)
        entry = entry.trimmed();
    return entries;
}

QStringList TEnviaEmailCliente::Argumentos(const QString& para, const QString& cc, const QString& cco,
                                           const QString& assunto, const QString& mensagem,
                                           const QStringList& anexos)
{
    QStringList arguments{QStringLiteral("--utf8")};
    enviaemailcliente::AddAddresses(arguments, QStringLiteral("--cc"), cc);
    enviaemailcliente::AddAddresses(arguments, QStringLiteral("--bcc"), cco);
    if (!assunto.isEmpty())
        arguments << QStringLiteral("--subject") << assunto;
    if (!mensagem.isEmpty())
        arguments << QStringLiteral("--body") << mensagem;
    for (const QString& anexo : anexos) {
        if (!anexo.isEmpty())
            arguments << QStringLiteral("--attach") << anexo;
    }
    // The To addresses go last, after every option, as bare arguments.
    enviaemailcliente::AddAddresses(arguments, QString(), para);
    return arguments;
}

int TEnviaEmailCliente::EnviaEmail(const QString& para, const QString& cc, const QString& cco,
                                   const QString& assunto, const QString& mensagem, const QStringList& anexos)
{
    const QStringList arguments = Argumentos(para, cc, cco, assunto, mensagem, anexos);
    // A null Launcher answers SemCliente without starting anything.
    return Launcher ? Launcher(Programa(), arguments) : SemCliente;
}
