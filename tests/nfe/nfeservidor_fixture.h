#pragma once

// The loopback authority for the NF-e web-service tests: the test A1, the
// HTTPS server demanding it, an address file pointing every service at the
// server, and the canned answers the tests share.
#include "certificadoteste.h"
#include "nfe_fixture.h"

#include "certificadoa1.h"
#include "nfeassinatura.h"
#include "nfedocumento.h"
#include "nfewebservice.h"
#include "soapservidorteste.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nfeteste {

using kovateste::TSoapServidorTeste;

inline TCertificadoA1& A1()
{
    static TCertificadoA1 certificado;
    if (!certificado.Carregado())
        certificado.CarregaArquivo(TCertificadoTeste::Instancia().Pfx(), TCertificadoTeste::Senha);
    return certificado;
}

inline const char* const NsNfe = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

inline QByteArray Ret(const char* raiz, const QByteArray& conteudo, const char* versao = "4.00")
{
    return QByteArray("<") + raiz + " " + NsNfe + " versao=\"" + versao + "\">" + conteudo + "</" + raiz + ">";
}

inline QByteArray ProtNFe(const QString& chave, const char* cStat, const char* xMotivo, const char* nProt)
{
    return QByteArray("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>")
           + chave.toLatin1() + "</chNFe><dhRecbto>2026-12-15T10:00:05-03:00</dhRecbto>"
           + (nProt ? QByteArray("<nProt>") + nProt + "</nProt>" : QByteArray())
           + "<digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal><cStat>" + cStat + "</cStat><xMotivo>" + xMotivo
           + "</xMotivo></infProt></protNFe>";
}

inline QByteArray RetConsReci(const QByteArray& protocolos)
{
    return Ret("retConsReciNFe", "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><nRec>351000012345678</nRec>"
                                 "<cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>"
                                 "<dhRecbto>2026-12-15T10:00:05-03:00</dhRecbto>"
                                 + protocolos);
}

struct TNotaAssinada {
    QByteArray Xml;
    QString Chave;
};

inline const TNotaAssinada& NotaAssinada()
{
    static const TNotaAssinada nota = [] {
        TNfeDocumento doc;
        nfeteste::NotaRegular(doc, QStringLiteral("4321"));
        TNfeAssinatura assinatura(A1());
        TNotaAssinada n;
        n.Xml = assinatura.AssinarNota(doc.GravaNota());
        n.Chave = QRegularExpression(QStringLiteral("Id=\"NFe([0-9]{44})\"")).match(QString::fromUtf8(n.Xml)).captured(1);
        return n;
    }();
    return nota;
}

// The loopback authority, an address file pointing every service at it, and
// a folder for the event files.
class NfeServidorTest : public ::testing::Test {
protected:
    explicit NfeServidorTest(bool outraCa = false)
        : m_servidor(TCertificadoTeste::Instancia().CaPem(), outraCa)
    {
        const QString ini = m_pasta.filePath("servidores.ini");
        QFile arquivo(ini);
        arquivo.open(QIODevice::WriteOnly);
        QByteArray texto = "[Estados]\nSP=TESTE\n\n[TESTE-Homologacao]\n";
        for (const char* servico : {"NfeStatusServico", "NfeAutorizacao", "NfeRetAutorizacao", "NfeConsultaProtocolo",
                                    "NfeInutilizacao", "RecepcaoEvento"})
            texto += QByteArray(servico) + "=" + m_servidor.Url("ws/" + QString::fromLatin1(servico)).toUtf8() + "\n";
        arquivo.write(texto);
        arquivo.close();
        m_configuracao.Uf = QStringLiteral("SP");
        m_configuracao.Homologacao = true;
        m_configuracao.ArquivoCa = m_servidor.CaConfiavel();
        m_configuracao.ArquivoServidores = ini;
        m_configuracao.PastaXml = m_pasta.filePath("NFe/XML");
        m_configuracao.SegundosTotal = 20;
    }

    TNfeWebService Servico() { return TNfeWebService(A1(), m_configuracao); }

    QTemporaryDir m_pasta{QDir(TKxTestDatabase::WorkDir()).filePath("nfe-ws-XXXXXX")};
    TSoapServidorTeste m_servidor;
    TNfeConfiguracaoWs m_configuracao;
};

} // namespace nfeteste
