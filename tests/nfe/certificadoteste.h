/*
 * Builds, once per test process, a throwaway certificate authority and an A1 certificate signed by
 * it, by running openssl in a temporary folder under the test database's work directory, and hands
 * out the paths of the files produced. Instancia creates the single instance on first use. The
 * constructor first writes an extensions file, then runs four openssl steps in order, each reading
 * files that earlier steps wrote. A failing step records a test failure with openssl's output but
 * does not stop the steps after it. The folder and its files last as long as the instance.
 */
#pragma once

#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace nfeteste {

// A test certificate authority and an A1 certificate it issued, made with
// the openssl command once per test process.
class TCertificadoTeste {
public:
    // Password of the PKCS#12 file, handed to openssl as "pass:" followed by this text.
    static constexpr const char* Senha = "senha-de-teste";
    // Written into the certificate's subjectAltName as an otherName, separate from the CNPJ in the
    // subject's common name.
    static constexpr const char* CnpjAlternativo = "12ABC34501DE35";

    // A function-local static, so the constructor and its openssl runs happen only on the first
    // call.
    static const TCertificadoTeste& Instancia()
    {
        static TCertificadoTeste instancia;
        return instancia;
    }

    // Paths of the files the constructor creates; they exist only if the matching openssl steps
    // succeeded.
    QString Pasta() const { return m_pasta->path(); }
    QString CaPem() const { return m_pasta->filePath("ca.pem"); }
    QString Pfx() const { return m_pasta->filePath("a1.pfx"); }
    QString CertificadoPem() const { return m_pasta->filePath("a1.pem"); }

    // Runs a program and returns its exit code (output kept for the failure message).
    static int Executa(const QString& programa, const QStringList& argumentos, QString* saida = nullptr)
    {
        QProcess processo;
        // Merged channels put openssl's error output into the same text as its normal output, for
        // the failure message.
        processo.setProcessChannelMode(QProcess::MergedChannels);
        processo.start(programa, argumentos);
        // After 60 seconds without finishing, the call gives up and returns -1 without reading any
        // output.
        if (!processo.waitForFinished(60000))
            return -1;
        if (saida)
            *saida = QString::fromUtf8(processo.readAll());
        // A crashed process also returns -1, so callers cannot mistake it for a clean exit code.
        return processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
    }

private:
    TCertificadoTeste()
        : m_pasta(std::make_unique<QTemporaryDir>(QDir(TKxTestDatabase::WorkDir()).filePath("nfe-certificados-XXXXXX")))
    {
        // The trailing slash lets every file path below be written as p + name.
        const QString p = m_pasta->path() + '/';
        // These extensions mark the A1 as not a CA, give it signing and key-encipherment usages,
        // and add the alternative name; the third step applies them.
        QFile extensoes(p + "a1.ext");
        extensoes.open(QIODevice::WriteOnly);
        extensoes.write(QByteArray("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,nonRepudiation,keyEncipherment\n"
                                   "subjectAltName=otherName:2.16.76.1.3.3;UTF8:")
                        + CnpjAlternativo + "\n");
        extensoes.close();
        // The steps run in this order: a self-signed CA valid for 30 days; the A1 key and request
        // with the CNPJ in its common name; the A1 signed by the CA with serial 0x1A2B3C, valid
        // for 20 days, SHA-256 and the extensions; and the PKCS#12 bundle. "-nodes" leaves both
        // private keys unencrypted.
        const QList<QStringList> passos = {
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", p + "ca.key", "-out", p + "ca.pem", "-days", "30",
             "-subj", "/C=BR/O=AC DE TESTE/CN=AC DE TESTE KOVA", "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
            {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", p + "a1.key", "-out", p + "a1.csr",
             "-subj", "/C=BR/O=ICP-Brasil/CN=EMPRESA TESTE LTDA:12345678000195"},
            {"x509", "-req", "-in", p + "a1.csr", "-CA", p + "ca.pem", "-CAkey", p + "ca.key", "-set_serial", "0x1A2B3C",
             "-days", "20", "-sha256", "-extfile", p + "a1.ext", "-out", p + "a1.pem"},
            // The chain goes into the file, as real A1 files carry it.
            {"pkcs12", "-export", "-in", p + "a1.pem", "-inkey", p + "a1.key", "-certfile", p + "ca.pem",
             "-out", p + "a1.pfx", "-passout", QStringLiteral("pass:") + Senha},
        };
        for (const QStringList& passo : passos) {
            QString saida;
            const int codigo = Executa("openssl", passo, &saida);
            // ADD_FAILURE does not end the loop, so later steps still run after a failure and may
            // add failures of their own.
            if (codigo != 0)
                ADD_FAILURE() << "openssl " << passo.join(' ').toStdString() << ": " << saida.toStdString();
        }
    }

    std::unique_ptr<QTemporaryDir> m_pasta;
};

} // namespace nfeteste
