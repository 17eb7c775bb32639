#pragma once

// The loopback authority the NF-e cancelling tests talk to: only the event
// and query services, the note's key, and the answers it gives.
#include "../nfe/nfeservidor_fixture.h"

#include "kxconnection.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

namespace nfecancelamento {

using nfeteste::Ret;
using nfeteste::TCertificadoTeste;

// A 44-character key; the tests use its first 43 characters as an invalid key.
inline const QString Chave = QStringLiteral("35261212345678000195550010000012341000012345");
inline const QString Justificativa = QStringLiteral("Pedido digitado em duplicidade pelo vendedor");

// The batch-level cStat is fixed at 128; only the inner infEvento's cStat, reason and protocol
// vary, and nProt defaults to the protocol the tests expect for cStat 135 and 155.
inline QByteArray RetEvento(const char* cStat, const char* xMotivo, const char* nProt = "135260000099999")
{
    return Ret("retEnvEvento",
               "<idLote>1</idLote><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao>"
               "<cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo>"
               "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic>"
               "<cOrgao>35</cOrgao><cStat>" + QByteArray(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo>"
               "<chNFe>" + Chave.toLatin1() + "</chNFe><tpEvento>110111</tpEvento>"
               "<xEvento>Cancelamento registrado</xEvento><nSeqEvento>1</nSeqEvento>"
               "<dhRegEvento>2026-12-15T10:00:06-03:00</dhRegEvento><nProt>" + nProt + "</nProt>"
               "</infEvento></retEvento>",
               "1.00");
}

// The note's situation; a cancelled note carries its cancelling event.
inline QByteArray RetConsulta(const char* cStat, const char* xMotivo)
{
    QByteArray evento;
    // Only cStat "101" gets an embedded procEventoNFe, whose protocol is what the
    // already-cancelled case expects as the result's Protocolo; any other status answer has no
    // event.
    if (QByteArray(cStat) == "101")
        evento = "<procEventoNFe versao=\"1.00\"><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb>"
                 "<verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao><cStat>135</cStat>"
                 "<xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>" + Chave.toLatin1() +
                 "</chNFe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
                 "<dhRegEvento>2026-12-15T09:00:00-03:00</dhRegEvento><nProt>135260000077777</nProt>"
                 "</infEvento></retEvento></procEventoNFe>";
    return Ret("retConsSitNFe", "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>" + QByteArray(cStat)
                                    + "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>35</cUF>"
                                    "<dhRecbto>2026-12-15T11:00:00-03:00</dhRecbto><chNFe>" + Chave.toLatin1()
                                    + "</chNFe>" + evento);
}

// The HTTPS server demanding the test certificate, and the address file and
// settings that point the cancelling at it (São Paulo, homologation).
class TAutoridade {
public:
    TAutoridade() : Servidor(TCertificadoTeste::Instancia().CaPem(), false)
    {
        const QString ini = m_pasta.filePath("servidores.ini");
        QFile arquivo(ini);
        arquivo.open(QIODevice::WriteOnly);
        QByteArray texto = "[Estados]\nSP=TESTE\n\n[TESTE-Homologacao]\n";
        // The file lists exactly two services, each at the server URL "ws/" plus the service name,
        // so a request to any other service finds no address.
        for (const char* servico : {"NfeConsultaProtocolo", "RecepcaoEvento"})
            texto += QByteArray(servico) + "=" + Servidor.Url("ws/" + QString::fromLatin1(servico)).toUtf8() + "\n";
        arquivo.write(texto);
        arquivo.close();
        Configuracao.Uf = QStringLiteral("SP");
        Configuracao.Homologacao = true;
        Configuracao.ArquivoCa = Servidor.CaConfiavel();
        Configuracao.ArquivoServidores = ini;
        Configuracao.PastaXml = m_pasta.filePath("NFe/XML");
        // SegundosTotal is set to 20 for the cancelling calls.
        Configuracao.SegundosTotal = 20;
    }

private:
    // Declared before Servidor and Configuracao, so the temporary folder exists before the
    // constructor body writes the ini and derives PastaXml from it.
    QTemporaryDir m_pasta{QDir(TKxTestDatabase::WorkDir()).filePath("nfe-canc-XXXXXX")};

public:
    kovateste::TSoapServidorTeste Servidor;
    TNfeConfiguracaoWs Configuracao;
};

} // namespace nfecancelamento
