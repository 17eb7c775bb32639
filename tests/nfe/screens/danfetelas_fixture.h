#pragma once

// The DANFE, batch XML and information screens over authorised notes: the
// NF-e screens' fixture plus notes whose NF-e record holds a hand-written
// authorised XML, and a loopback SMTP server for the mails.
#include "nfetelas_fixture.h"

#include "../danfe_dados.h"

#include "nfeemail.h"
#include "repositorioxmlhandle.h"

#include "kxsendmail.h"
#include "smtpservidorteste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace danfetelas {

class DanfeTelasTest : public nfetelas::NfeTelasTest {
protected:
    DanfeTelasTest()
    {
        m_usuarioAntigo = TKxSendMail::UserSource;
        m_enviaAntigo = nfeemail::Envia;
        m_pastaAntiga = TNfeTelasSefaz::EscolhePasta;
        m_urlAntiga = TNfeTelasSefaz::AbreUrl;
        m_salvaAntigo = TNfeTelasSefaz::SalvaArquivo;
        m_abreAntigo = TNfeTelasSefaz::AbreArquivo;
        TKxSendMail::UserSource = [this] {
            TKxMailUserSettings conta;
            conta.Nome = QStringLiteral("ANA LIMA");
            conta.Email = QStringLiteral("ana@empresa.com.br");
            conta.MailHost = QStringLiteral("127.0.0.1");
            conta.MailPort = m_portaEmail.isNull() ? QString::number(m_smtp.Port()) : m_portaEmail;
            conta.MailUserName = QStringLiteral("ana");
            conta.MailPassword = QStringLiteral("senha-teste");
            return conta;
        };
        // The loopback server offers no TLS.
        nfeemail::Envia = [](TKxSendMail& mail) {
            mail.RequireTls = false;
            mail.Send();
        };
        TNfeTelasSefaz::EscolhePasta = [this](QWidget*, const QString&) { return m_pastaEscolhida; };
        TNfeTelasSefaz::AbreUrl = [this](const QUrl& url) { m_urls << url; };
        TNfeTelasSefaz::SalvaArquivo = [this](QWidget*, const QString& proposto, const QString&) {
            m_propostos << proposto;
            return m_arquivoEscolhido;
        };
        TNfeTelasSefaz::AbreArquivo = [this](QWidget*, const QString&) { return m_arquivoEscolhido; };
    }
    ~DanfeTelasTest() override
    {
        TKxSendMail::UserSource = m_usuarioAntigo;
        nfeemail::Envia = m_enviaAntigo;
        TNfeTelasSefaz::EscolhePasta = m_pastaAntiga;
        TNfeTelasSefaz::AbreUrl = m_urlAntiga;
        TNfeTelasSefaz::SalvaArquivo = m_salvaAntigo;
        TNfeTelasSefaz::AbreArquivo = m_abreAntigo;
    }

    // Note pk (number 4300 + pk) authorised: its NF-e record holds the key,
    // the protocol and the authorised XML; `cancel` is its cancelling protocol.
    QString Autorizada(qint64 pk, const QDate& emissao, const QString& tpAmb = QStringLiteral("2"),
                       const QString& cancel = QString())
    {
        Nota(pk, emissao);
        nfeteste::TNotaXml dados;
        dados.tpAmb = tpAmb;
        const QString chave = nfeteste::ChaveTeste(QStringLiteral("12345678000195"), QString::number(4300 + pk)).Chave();
        const QString xml = QString::fromUtf8(nfeteste::NotaAutorizada(dados, chave));
        m_xmls.insert(pk, xml.toUtf8());
        m_banco.Execute({QStringLiteral("Insert Into Nfe (Pk_PedidoNota, Id_Nfe, NumProtocoloRec, ProtocoloCancelamento, "
                                        "XmlNfe) Values (%1, '%2', '135260000012345', %3, '%4')")
                             .arg(pk)
                             .arg(chave, cancel.isEmpty() ? QStringLiteral("Null") : "'" + cancel + "'",
                                  QString(xml).replace(QLatin1Char('\''), QStringLiteral("''")))});
        return chave;
    }
    void Escreve(const QString& arquivo, const QByteArray& conteudo)
    {
        QDir().mkpath(QFileInfo(arquivo).path());
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    QByteArray Le(const QString& arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
    }

    kovateste::TLoopbackSmtpServer m_smtp;
    QString m_portaEmail;  // null = the server's
    QString m_pastaEscolhida;
    QString m_arquivoEscolhido;
    QStringList m_propostos;
    QList<QUrl> m_urls;
    QMap<qint64, QByteArray> m_xmls;

private:
    std::function<TKxMailUserSettings()> m_usuarioAntigo;
    std::function<void(TKxSendMail&)> m_enviaAntigo;
    std::function<QString(QWidget*, const QString&)> m_pastaAntiga;
    std::function<void(const QUrl&)> m_urlAntiga;
    std::function<QString(QWidget*, const QString&, const QString&)> m_salvaAntigo;
    std::function<QString(QWidget*, const QString&)> m_abreAntigo;
};

}  // namespace danfetelas
