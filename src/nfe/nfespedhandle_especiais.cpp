#include "nfespedhandle.h"

#include "nfedocumento.h"
#include "nfeconfiguracao.h"
#include "nfespeddao.h"

#include "empresa.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"

#include <initializer_list>

namespace nfeespeciais {

bool Em(const QString& codigo, std::initializer_list<const char*> lista)
{
    for (const char* item : lista)
        if (codigo == QLatin1String(item))
            return true;
    return false;
}

QString Preferencia(int coluna)
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->GetFieldAsString(coluna).trimmed();
}

// One extra nature of the note with what its fiscal formula tells about it.
TSqlComando SqlNatureza(qint64 pk)
{
    return {QStringLiteral(
                "SELECT X.FK_CFOP, X.BASEICMS, X.ALIQICMS, X.VLRICMS, X.BASESUBST, X.VLRSUBST, X.BASEIPI, "
                "X.ALIQIPI, X.VLRIPI, X.VLRCONTABIL, X.DESCRICAOITEM, X.ALIQICMSST, X.BASEPIS, X.VLRPIS, "
                "X.BASECOFINS, X.VLRCOFINS, X.BASEII, X.VLRII, X.NCM, X.NUMDI, X.DATADI, X.LOCALDESEMB, "
                "X.UFDESEMB, X.DATADESEMB, X.CODEXPORTADOR, X.VIATRANSPORTE, X.VLRADICIONALMARINHA, "
                "X.FORMAIMPORT, X.BASEICMSDEST, X.ALIQFCP, X.VLRFCP, X.ALIQICMSDEST, X.ALIQICMSINTERNA, "
                "X.PERCPARTILHA, X.VLRPARTILHAORIG, X.VLRPARTILHADEST, X.CEST, X.CODANP, X.ORIGMERC, X.FK_PRODUTO, "
                "M.FK_SITTRIBUTARIA AS MACRO_SITTRIBUTARIA, M.FK_CSOSN AS MACRO_CSOSN, M.PIS AS MACRO_PIS, "
                "M.COFINS AS MACRO_COFINS, M.PERCCREDSN AS MACRO_PERCCREDSN "
                "FROM PEDIDONOTANATUREZAEXTRA X LEFT JOIN FATMACRO M ON M.PK_MACRO = X.FK_MACRO "
                "WHERE X.PK_PEDIDONOTANATUREZAEXTRA = :PK"),
            {{QStringLiteral("PK"), pk}}};
}

QString SemQuebras(QString texto)
{
    texto.remove(QStringLiteral("\r\n"));
    texto.remove(u'\r');
    texto.remove(u'\n');
    return texto;
}

}  // namespace nfeespeciais

void TNfeSpedHandle::MontaComplemento(TNfeDocumento& doc)
{
    const auto campo = [&doc](const char* nome, const QString& texto) { doc.SetCampo(QString::fromLatin1(nome), texto); };
    // The complement's totals are those of all its items, not of the last one.
    m_valorComplemento = TKxDecimal(0, 2);

    TNfeVisao naturezas = Le(TNfeSpedDao::SqlNaturezas(m_pkNota));
    const bool versao40 = nfeespeciais::Preferencia(TPrefComercial::VersaoNFe) == QLatin1String("vm40");
    const bool partilha = QDate::currentDate().year() > 2015 ||
                          TNfeConfiguracao::Homologacao(nfeespeciais::Preferencia(TPrefComercial::AmbienteNFe));
    for (int i = 0; i < naturezas.Linhas(); ++i) {
        naturezas.Posiciona(i);
        const TNfeVisao x =
            Le(nfeespeciais::SqlNatureza(naturezas.Inteiro(QStringLiteral("PK_PEDIDONOTANATUREZAEXTRA"))));
        const auto texto = [&x](const char* coluna) { return x.Texto(QString::fromLatin1(coluna)); };
        const auto valor = [&x](const char* coluna) { return x.Decimal(QString::fromLatin1(coluna)); };
        const auto dinheiro = [&](const char* nome, const char* coluna) { campo(nome, Dinheiro(valor(coluna))); };

        doc.IniciaItem();
        campo("nItem_H02", QString::number(i + 2));
        campo("cProd_I02", texto("FK_PRODUTO").trimmed());
        campo("cEAN_I03", QStringLiteral("SEM GTIN"));
        campo("cEANTrib_I12", QStringLiteral("SEM GTIN"));
        campo("xProd_I04", TrataTexto(nfeespeciais::SemQuebras(texto("DESCRICAOITEM"))));
        campo("NCM_I05", texto("NCM").trimmed());
        campo("CFOP_I08", texto("FK_CFOP").trimmed());
        campo("uCom_I09", QStringLiteral("UN"));
        campo("uTrib_I13", QStringLiteral("UN"));
        campo("qCom_I10", QStringLiteral("0.0000"));
        campo("qTrib_I14", QStringLiteral("0.0000"));
        campo("vUnCom_I10a", Decimais(valor("VLRCONTABIL"), 4));
        campo("vUnTrib_I14a", Decimais(valor("VLRCONTABIL"), 4));
        dinheiro("vProd_I11", "VLRCONTABIL");

        QString situacao;
        if (m_simples) {
            const QString csosn = texto("MACRO_CSOSN").trimmed();
            situacao = csosn.isEmpty() ? csosn : QString::number(x.Inteiro(QStringLiteral("MACRO_CSOSN")));
            campo("CSOSN_N12a", situacao);
        } else {
            situacao = texto("MACRO_SITTRIBUTARIA").trimmed();
            if (situacao.size() == 3)
                situacao = situacao.mid(1, 2);
            campo("CST_N12", situacao);
        }
        m_valorComplemento += valor("VLRCONTABIL");

        const QString origem = texto("ORIGMERC").trimmed();
        campo("orig_N11", origem.isEmpty() ? QStringLiteral("0") : origem);

        using nfeespeciais::Em;
        if (Em(situacao, {"00", "10", "20", "51", "70", "90", "201", "202", "900"})) {
            campo("modBC_N13", QStringLiteral("3"));
            dinheiro("vBC_N15", "BASEICMS");
            campo("pICMS_N16", TextoPlano(valor("ALIQICMS")));
            dinheiro("vICMS_N17", "VLRICMS");
        }
        if (Em(situacao, {"101", "201", "900"})) {
            const TKxDecimal credito = valor("MACRO_PERCCREDSN");
            campo("pCredSN_N29", Dinheiro(credito));
            campo("vCredICMSSN_N30", Dinheiro((valor("BASEICMS") * credito) / TKxDecimal(100, 0)));
        }
        if (Em(situacao, {"10", "30", "70", "90", "201", "202", "900"})) {
            campo("modBCST_N18", QStringLiteral("4"));
            dinheiro("pICMSST_N22", "ALIQICMSST");
        }
        if (Em(situacao, {"10", "30", "60", "70", "90", "201", "202", "900"})) {
            dinheiro("vBCST_N21", "BASESUBST");
            dinheiro("vICMSST_N23", "VLRSUBST");
        }
        if (partilha && valor("VLRPARTILHADEST").Sign() > 0) {
            dinheiro("vBCUFDest_NA03", "BASEICMSDEST");
            dinheiro("pFCPUFDest_NA05", "ALIQFCP");
            dinheiro("vFCPUFDest_NA13", "VLRFCP");
            dinheiro("pICMSUFDest_NA07", "ALIQICMSDEST");
            dinheiro("pICMSInter_NA09", "ALIQICMSINTERNA");
            campo("pICMSInterPart_NA11", Dinheiro(PercPartilhaDoItem(valor("PERCPARTILHA"), valor("VLRPARTILHADEST"),
                                                                      valor("VLRPARTILHAORIG"))));
            dinheiro("vICMSUFDest_NA15", "VLRPARTILHADEST");
            dinheiro("vICMSUFRemet_NA17", "VLRPARTILHAORIG");
        }

        campo("CST_Q06", QStringLiteral("01"));
        dinheiro("vBC_Q07", "BASEPIS");
        dinheiro("pPIS_Q08", "MACRO_PIS");
        dinheiro("vPIS_Q09", "VLRPIS");
        campo("CST_S06", QStringLiteral("01"));
        dinheiro("vBC_S07", "BASECOFINS");
        dinheiro("pCOFINS_S08", "MACRO_COFINS");
        dinheiro("vCOFINS_S11", "VLRCOFINS");

        campo("CNPJProd_O03", QStringLiteral("00000000000000"));
        campo("cSelo_O04", QStringLiteral("N"));
        campo("qSelo_O05", QStringLiteral("0"));
        campo("cEnq_O06", QStringLiteral("999"));
        dinheiro("vBC_O10", "BASEIPI");
        dinheiro("pIPI_O13", "ALIQIPI");
        campo("CST_O09", QStringLiteral("50"));
        dinheiro("vIPI_O14", "VLRIPI");

        if (versao40)
            campo("indTot_I17b", QStringLiteral("1"));

        if (!texto("NUMDI").trimmed().isEmpty()) {
            campo("nDI_I19", texto("NUMDI").trimmed());
            campo("dDI_I20", x.Data(QStringLiteral("DATADI")).toString(QStringLiteral("yyyy-MM-dd")));
            campo("xLocDesemb_I21", texto("LOCALDESEMB").trimmed());
            campo("UFDesemb_I22", texto("UFDESEMB").trimmed());
            campo("dDesemb_I23", x.Data(QStringLiteral("DATADESEMB")).toString(QStringLiteral("yyyy-MM-dd")));
            campo("tpViaTransp_I23a", QString::number(x.Inteiro(QStringLiteral("VIATRANSPORTE"))));
            if (x.Inteiro(QStringLiteral("VIATRANSPORTE")) == 1)
                dinheiro("vAFRMM_I23b", "VLRADICIONALMARINHA");
            campo("tpIntermedio_I23c", QString::number(x.Inteiro(QStringLiteral("FORMAIMPORT"))));
            campo("cExportador_I24", texto("CODEXPORTADOR").trimmed());
            campo("nAdicao_I26", QStringLiteral("1"));
            campo("nSeqAdic_I27", QStringLiteral("1"));
            campo("cFabricante_I28", QStringLiteral("112233"));
            dinheiro("vII_P04", "VLRII");
            dinheiro("vBC_P02", "BASEII");
            campo("vDespAdu_P03", QStringLiteral("0"));
            campo("vIOF_P05", QStringLiteral("0"));
        }
        campo("CEST_I05c", texto("CEST").trimmed());
        if (!texto("CODANP").trimmed().isEmpty()) {
            campo("cProdANP_LA02", texto("CODANP").trimmed());
            campo("descANP_LA03", naturezas.Texto(QStringLiteral("DESCANP")).trimmed());
            campo("UFCons_LA06", m_nota.Texto(QStringLiteral("CLIFORUF")).trimmed());
        }
        doc.GravaItem();
    }
}

void TNfeSpedHandle::MontaAjuste(TNfeDocumento& doc)
{
    const auto campo = [&doc](const char* nome, const QString& texto) { doc.SetCampo(QString::fromLatin1(nome), texto); };
    const TNfeVisao naturezas = Le(TNfeSpedDao::SqlNaturezas(m_pkNota));
    if (naturezas.Vazia())
        return;
    const TNfeVisao x = Le(nfeespeciais::SqlNatureza(naturezas.Inteiro(QStringLiteral("PK_PEDIDONOTANATUREZAEXTRA"))));
    const auto texto = [&x](const char* coluna) { return x.Texto(QString::fromLatin1(coluna)); };
    const auto dinheiro = [&](const char* nome, const char* coluna) {
        campo(nome, Dinheiro(x.Decimal(QString::fromLatin1(coluna))));
    };

    doc.IniciaItem();
    campo("nItem_H02", QString::number(doc.Itens().size() + 1));
    campo("cProd_I02", QStringLiteral("112233"));
    campo("cEAN_I03", QStringLiteral("SEM GTIN"));
    campo("cEANTrib_I12", QStringLiteral("SEM GTIN"));
    campo("xProd_I04", TrataTexto(nfeespeciais::SemQuebras(texto("DESCRICAOITEM")).remove(u'&')));
    campo("NCM_I05", texto("NCM").trimmed());
    campo("CFOP_I08", texto("FK_CFOP").trimmed());
    campo("uCom_I09", QStringLiteral("UN"));
    campo("uTrib_I13", QStringLiteral("UN"));
    for (const char* nome : {"qCom_I10", "vUnCom_I10a", "qTrib_I14", "vUnTrib_I14a"})
        campo(nome, QStringLiteral("0"));
    dinheiro("vProd_I11", "VLRCONTABIL");

    campo("orig_N11", QStringLiteral("0"));
    campo("CST_N12", QStringLiteral("90"));
    campo("modBC_N13", QStringLiteral("3"));
    dinheiro("vBC_N15", "BASEICMS");
    campo("pICMS_N16", TextoPlano(x.Decimal(QStringLiteral("ALIQICMS"))));
    dinheiro("vICMS_N17", "VLRICMS");

    campo("CST_Q06", QStringLiteral("08"));
    campo("CST_S06", QStringLiteral("08"));
    for (const char* nome : {"vBC_Q07", "pPIS_Q08", "vPIS_Q09", "vBC_S07", "pCOFINS_S08", "vCOFINS_S11"})
        campo(nome, QStringLiteral("0"));

    // The adjustment's totals are its own; the totals group leaves them alone.
    dinheiro("vProd_W07", "VLRCONTABIL");
    dinheiro("vNF_W16", "VLRCONTABIL");
    campo("indTot_I17b", QStringLiteral("1"));
    doc.GravaItem();
}
