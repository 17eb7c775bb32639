#include "nfespedhandle.h"

#include "nfedocumento.h"
#include "nfespeddao.h"
#include "partilhaicms.h"

#include "empresa.h"
#include "kxexception.h"
#include "kxrounding.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"

#include <QRegularExpression>

#include <initializer_list>

namespace nfeimpostos {

bool Em(const QString& codigo, std::initializer_list<const char*> lista)
{
    for (const char* item : lista)
        if (codigo == QLatin1String(item))
            return true;
    return false;
}

TPrefComercial* Preferencias()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
}

bool Versao40()
{
    return Preferencias()->GetFieldAsString(TPrefComercial::VersaoNFe).trimmed() == QLatin1String("vm40");
}

QString SemQuebras(QString texto)
{
    texto.remove(QStringLiteral("\r\n"));
    texto.remove(u'\r');
    texto.remove(u'\n');
    return texto;
}

TKxDecimal Percentual(const TKxDecimal& valor, const TKxDecimal& taxa)
{
    return (valor * taxa) / TKxDecimal(100, 0);
}

TKxDecimal Arredonda2(const TKxDecimal& valor)
{
    return RoundByMask(QStringLiteral("0,.00"), valor);
}

}  // namespace nfeimpostos

TKxDecimal TNfeSpedHandle::PercPartilhaDoItem(const TKxDecimal& gravado, const TKxDecimal& destino,
                                              const TKxDecimal& origem) const
{
    if (gravado.Sign() > 0)
        return gravado;
    const QString emissao = QStringLiteral("DATAEMISSAO");
    if (const auto pelaData = PercPartilhaDestinoPelaData(m_nota.TemColuna(emissao) ? m_nota.Data(emissao) : QDate()))
        return *pelaData;
    const TKxDecimal total = destino + origem;
    if (total.Sign() <= 0)
        return gravado;
    return nfeimpostos::Arredonda2((destino * TKxDecimal(100, 0)).Dividido(total, 10));
}

void TNfeSpedHandle::MontaItemImpostos(TNfeDocumento& doc, const QString& textoItem)
{
    const auto campo = [&doc](const char* nome, const QString& texto) { doc.SetCampo(QString::fromLatin1(nome), texto); };
    const auto texto = [this](const char* coluna) { return m_itens.Texto(QString::fromLatin1(coluna)); };
    const auto valor = [this](const char* coluna) { return m_itens.Decimal(QString::fromLatin1(coluna)); };
    const qint64 item = m_itens.Inteiro(QStringLiteral("PK_ITEMPEDIDONOTA"));
    const QString numeroItem = QString::number(m_itens.Inteiro(QStringLiteral("NUMEROITEM")));
    const QString codigo = texto("CODPROD").trimmed();

    campo("CST_Q06", texto("FK_CSTPIS").trimmed());
    campo("vBC_Q07", Dinheiro(valor("BASEPIS")));
    campo("pPIS_Q08", Dinheiro(valor("ALIQPIS")));
    campo("vPIS_Q09", Dinheiro(valor("VLRPIS")));
    campo("CST_S06", texto("FK_CSTCOFINS").trimmed());
    campo("vBC_S07", Dinheiro(valor("BASECOFINS")));
    campo("pCOFINS_S08", Dinheiro(valor("ALIQCOFINS")));
    campo("vCOFINS_S11", Dinheiro(valor("VLRCOFINS")));

    if (Servico())
        MontaIssqn(doc);
    else
        MontaIpi(doc, false);

    MontaEncargosItem(doc);

    if (m_nota.Texto(QStringLiteral("NOTAIMPORTACAO")).trimmed() == QLatin1String("1")) {
        const auto data = [this](const char* coluna) {
            return m_itens.Data(QString::fromLatin1(coluna)).toString(QStringLiteral("yyyy-MM-dd"));
        };
        campo("nDI_I19", texto("NUMDI").trimmed());
        campo("dDI_I20", data("DATADI"));
        campo("xLocDesemb_I21", texto("LOCALDESEMB").trimmed());
        campo("UFDesemb_I22", texto("UFDESEMB").trimmed());
        campo("dDesemb_I23", data("DATADESEMB"));
        campo("tpViaTransp_I23a", texto("VIATRANSPORTE").trimmed());
        if (m_itens.Inteiro(QStringLiteral("VIATRANSPORTE")) == 1)  // by sea
            campo("vAFRMM_I23b", Dinheiro(valor("VLRADICIONALMARINHA")));
        campo("tpIntermedio_I23c", texto("FORMAIMPORT").trimmed());
        campo("CNPJ_I23d", texto("CNPJADQUIRENTE").trimmed());
        campo("UFTerceiro_I23e", texto("UFADQUIRENTE").trimmed());
        campo("cExportador_I24", texto("CODEXPORTADOR").trimmed());
        campo("nAdicao_I26", numeroItem);
        campo("nSeqAdic_I27", numeroItem);
        campo("cFabricante_I28", codigo);
    }

    const QString anp = texto("FK_ANP").trimmed();
    if (!anp.isEmpty()) {
        campo("cProdANP_LA02", anp);
        campo("descANP_LA03", texto("ANP_DESCRICAO").trimmed());
        campo("UFCons_LA06", texto("FK_UF").trimmed());
    }

    QString adicional = (textoItem + u' ' + texto("OBS")).trimmed();
    const QString fci = Le(TNfeSpedDao::SqlCodigoFci(codigo)).Texto(QStringLiteral("CODIGOFCI")).trimmed().toUpper();
    if (!fci.isEmpty()) {
        adicional = (adicional + QStringLiteral(" Resolução do Senado Federal nº 13/12, Número da FCI: ") + fci +
                     QStringLiteral(". "))
                        .trimmed();
        campo("nFCI_I70", fci);
    }
    const TNfeVisao lote = Le(TNfeSpedDao::SqlLoteDoItem(item, m_pkNota));
    if (!lote.Vazia())
        adicional = (adicional + QStringLiteral("Lote: ") + lote.Texto(QStringLiteral("NUMEROLOTE")).trimmed()).trimmed();
    campo("infAdProd_V01", adicional);
}

void TNfeSpedHandle::MontaIssqn(TNfeDocumento& doc)
{
    const auto campo = [&doc](const char* nome, const QString& texto) { doc.SetCampo(QString::fromLatin1(nome), texto); };
    const auto valor = [this](const char* coluna) { return m_itens.Decimal(QString::fromLatin1(coluna)); };
    const QString numeroItem = QString::number(m_itens.Inteiro(QStringLiteral("NUMEROITEM")));
    const QString produto = m_itens.Texto(QStringLiteral("CODPROD")).trimmed();

    // The code as the service list keeps it ("14.01"); the layout takes no other form.
    const QString codigo = m_itens.Texto(QStringLiteral("FK_CODIGOSERVICO")).trimmed();
    if (codigo.isEmpty())
        throw EKxError(QStringLiteral("-O serviço %1 (item %2) não tem o código da lista de serviços. "
                                      "Informe-o no cadastro do produto.")
                           .arg(produto, numeroItem));
    static const QRegularExpression formaDaLista(QStringLiteral("^[0-9]{2}\\.[0-9]{2}$"));
    if (!formaDaLista.match(codigo).hasMatch())
        throw EKxError(QStringLiteral("-O código de serviço \"%1\" do serviço %2 (item %3) não está na forma da "
                                      "lista de serviços (99.99).")
                           .arg(codigo, produto, numeroItem));
    // 1 exigível ... 7 suspensa por processo administrativo; an item without one is exigível.
    QString exigibilidade = m_itens.Texto(QStringLiteral("EXIGIBILIDADEISS")).trimmed();
    if (exigibilidade.isEmpty())
        exigibilidade = QStringLiteral("1");
    if (exigibilidade.size() != 1 || exigibilidade < QLatin1String("1") || exigibilidade > QLatin1String("7"))
        throw EKxError(QStringLiteral("-A exigibilidade do ISS \"%1\" do serviço %2 (item %3) não existe; "
                                      "use de 1 (exigível) a 7.")
                           .arg(exigibilidade, produto, numeroItem));

    // The tax engine keeps the ISS in one of two columns: withheld or not.
    const TKxDecimal retido = valor("VLRISSRETIDO");
    campo("vBC_U02", Dinheiro(valor("BASEISS")));
    campo("vAliq_U03", Dinheiro(valor("ALIQISS")));
    campo("vISSQN_U04", Dinheiro(valor("VLRISS") + retido));
    campo("cMunFG_U05", m_nota.Texto(QStringLiteral("CODIBGECIDEMP")).remove(u'-').trimmed());
    campo("cListServ_U06", codigo);
    if (retido.Sign() > 0)
        campo("vISSRet_U11", Dinheiro(retido));
    campo("indISS_U12", exigibilidade);
    campo("indIncentivo_U17", QStringLiteral("2"));
}

void TNfeSpedHandle::MontaIpi(TNfeDocumento& doc, bool unico)
{
    const auto campo = [&doc](const char* nome, const QString& texto) { doc.SetCampo(QString::fromLatin1(nome), texto); };
    const auto valor = [this](const char* coluna) { return m_itens.Decimal(QString::fromLatin1(coluna)); };

    campo("CNPJProd_O03", QStringLiteral("00000000000000"));
    campo("cSelo_O04", QStringLiteral("N"));
    campo("qSelo_O05", QStringLiteral("0"));
    const QString cst = m_itens.Texto(QStringLiteral("FK_CSTIPI")).trimmed();
    const bool generico = nfeimpostos::Em(cst, {"00", "01", "50", "51", "49", "99"}) ||
                          (!unico && cst == QLatin1String("53"));
    campo("cEnq_O06", generico ? QStringLiteral("999") : m_itens.Texto(QStringLiteral("FK_ENQUADIPI")).trimmed());
    campo("vBC_O10", Dinheiro(valor("BASEIPI")));
    campo("pIPI_O13", Dinheiro(valor("ALIQIPI")));
    campo("CST_O09", cst);
    campo("vIPI_O14", Dinheiro(valor("VLRIPI")));

    const QString atividade = m_nota.Texto(QStringLiteral("ATVEMP")).trimmed();
    if (!unico && doc.Campo(QStringLiteral("finNFe_B25")) == QLatin1String("4") &&
        (atividade == QLatin1String("1") || atividade == QLatin1String("3"))) {
        doc.IniciaParte(QStringLiteral("UB"));
        campo("pDevol_UA02", QStringLiteral("100.00"));
        campo("vIPIDevol_UA04", Dinheiro(valor("VLRIPI")));
        doc.GravaParte(QStringLiteral("UB"));
        campo("vIPI_O14", QStringLiteral("0.00"));
    }
}

void TNfeSpedHandle::MontaEncargosItem(TNfeDocumento& doc)
{
    const auto campo = [&doc](const char* nome, const QString& texto) { doc.SetCampo(QString::fromLatin1(nome), texto); };
    const auto valor = [this](const char* coluna) { return m_itens.Decimal(QString::fromLatin1(coluna)); };
    const bool versao40 = nfeimpostos::Versao40();

    if (versao40) {
        if (valor("VLRFRETE").Sign() > 0)
            campo("vFrete_I15", Dinheiro(valor("VLRFRETE")));
        if (valor("VLROUTRASDESP").Sign() > 0)
            campo("vOutro_I17a", Dinheiro(valor("VLROUTRASDESP")));
        if (valor("VLRSEGURO").Sign() > 0)
            campo("vSeg_I16", Dinheiro(valor("VLRSEGURO")));
        if (valor("VLRII").Sign() > 0 && !Servico()) {
            // The note's customs charges and IOF are shared evenly among its items.
            const TKxDecimal itens(std::max(m_itens.Linhas(), 1), 0);
            campo("vII_P04", Dinheiro(valor("VLRII")));
            campo("vBC_P02", Dinheiro(valor("BASEII")));
            campo("vDespAdu_P03", Dinheiro(m_nota.Decimal(QStringLiteral("DESPADU")).Dividido(itens, 10)));
            campo("vIOF_P05", Dinheiro(m_nota.Decimal(QStringLiteral("IOFII")).Dividido(itens, 10)));
        }
    }
    const QString totalizador = m_itens.Texto(QStringLiteral("TOTALIZADOR")).trimmed();
    campo("indTot_I17b",
          versao40 && (totalizador == QLatin1String("1") || totalizador == QLatin1String("2")) ? QStringLiteral("1")
                                                                                              : QStringLiteral("0"));

    const TNfeVisao pedido =
        Le(TNfeSpedDao::SqlPedidoDoItem(m_itens.Inteiro(QStringLiteral("PK_ITEMPEDIDONOTA"))));
    const QString seuPedido = pedido.Texto(QStringLiteral("SEUPEDIDO")).remove(u' ');
    if (!seuPedido.isEmpty())
        campo("xPed_I60", seuPedido);
    campo("nItemPed_I61", m_itens.Texto(QStringLiteral("NUMITEMPED")).trimmed());
}

void TNfeSpedHandle::MontaItemUnico(TNfeDocumento& doc, const QString& produtoHistorico)
{
    const auto campo = [&doc](const char* nome, const QString& texto) { doc.SetCampo(QString::fromLatin1(nome), texto); };
    const auto texto = [this](const char* coluna) { return m_itens.Texto(QString::fromLatin1(coluna)); };
    const auto valor = [this](const char* coluna) { return m_itens.Decimal(QString::fromLatin1(coluna)); };

    TKxDecimal bruto(0, 2), basePis(0, 2), vlrPis(0, 2), baseCofins(0, 2), vlrCofins(0, 2), partilhaDestino(0, 2),
        partilhaOrigem(0, 2), baseDestino(0, 2), icmsDestino(0, 2);
    TSomasIcms somas{TKxDecimal(0, 2), TKxDecimal(0, 2), TKxDecimal(0, 2), TKxDecimal(0, 2)};
    for (int i = 0; i < m_itens.Linhas(); ++i) {
        m_itens.Posiciona(i);
        bruto += valor("VLRBRUTO");
        basePis += valor("BASEPIS");
        vlrPis += valor("VLRPIS");
        baseCofins += valor("BASECOFINS");
        vlrCofins += valor("VLRCOFINS");
        somas.BaseIcms += valor("BASEICMS");
        somas.VlrIcms += valor("VLRICMS");
        partilhaDestino += valor("VLRPARTILHADEST");
        partilhaOrigem += valor("VLRPARTILHAORIG");
        baseDestino += valor("VLRBASEICMSDEST");
        icmsDestino += valor("VLRICMSDEST");
        somas.BaseSubst += valor("BASESUBST");
        somas.VlrSubst += valor("VLRSUBST");
    }
    m_itens.Posiciona(0);

    const TNfeVisao produto = Le(SqlProduto(produtoHistorico));
    const QString propria = produto.Texto(QStringLiteral("ORIGMERC")).trimmed();
    const QString origem = propria.isEmpty() ? produto.Texto(QStringLiteral("CST1DIGITO")).trimmed() : propria;
    campo("orig_N11", origem);
    campo("cProd_I02", produtoHistorico);

    QString descricao = nfeimpostos::SemQuebras(texto("PRODUTTO"));
    QString textoItem;
    if (descricao.size() > 120) {
        textoItem = descricao.mid(120, 500).trimmed();
        descricao = nfeimpostos::SemQuebras(descricao.left(120).trimmed());
    }
    campo("xProd_I04", TrataTexto(descricao));

    campo("nItem_H02", QString::number(m_itens.Inteiro(QStringLiteral("NUMEROITEM"))));
    // The layout requires the bar code: a product without one is "SEM GTIN".
    const QString barras = texto("CODIGOBARRA").trimmed();
    const QString ean = barras.isEmpty() ? QStringLiteral("SEM GTIN") : barras;
    campo("cEAN_I03", ean);
    campo("cEANTrib_I12", ean);
    campo("NCM_I05", produto.Texto(QStringLiteral("CLASSIFICACAO")).trimmed());
    campo("CFOP_I08", texto("FK_CFOP").trimmed());
    campo("uCom_I09", texto("UNID_VENDA").trimmed());
    campo("uTrib_I13", texto("UNID_VENDA").trimmed());
    campo("qCom_I10", QStringLiteral("1.0000"));
    campo("qTrib_I14", QStringLiteral("1.0000"));
    campo("vUnCom_I10a", Decimais(bruto, 5));
    campo("vUnTrib_I14a", Decimais(bruto, 5));
    campo("vProd_I11", Dinheiro(bruto));
    if (valor("VLRDESC").Sign() > 0)
        campo("vDesc_I17", Dinheiro(valor("VLRDESC")));

    if (texto("USOCONSUMO").trimmed() == QLatin1String("1")) {
        const TKxDecimal taxa = origem != QLatin1String("0") ? valor("ALIQIPBTAXEST") + valor("ALIQIPBTAXIMPORT")
                                                             : valor("ALIQIPBTAXFED") + valor("ALIQIPBTAXEST");
        const TKxDecimal tributos = nfeimpostos::Percentual(bruto, taxa);
        campo("vTotTrib_M02", Dinheiro(tributos));
        m_totalTributos += tributos;
        m_baseTributos += bruto;
    }

    const TSituacaoItem situacao = SituacaoItem(doc);
    MontaIcmsCst(doc, situacao.Cst, &somas);
    campo("pST_N26a", QStringLiteral("0.00"));
    MontaIcmsSimples(doc, situacao.Csosn);
    if (situacao.Csosn == QLatin1String("900")) {
        // Each field only when its source has a value.
        const auto positivo = [&](const char* coluna) { return valor(coluna).Sign() > 0; };
        if (positivo("BASEICMS")) {
            campo("modBC_N13", QStringLiteral("3"));
            campo("vBC_N15", Dinheiro(valor("BASEICMS")));
        }
        if (positivo("ALIQICMS"))
            campo("pICMS_N16", TextoPlano(valor("ALIQICMS")));
        if (positivo("VLRICMS"))
            campo("vICMS_N17", Dinheiro(somas.VlrIcms));
        if (positivo("BASESUBST"))
            campo("modBCST_N18", QStringLiteral("4"));
        if (positivo("MARGEMLUCRO"))
            campo("pMVAST_N19", Dinheiro(valor("MARGEMLUCRO")));
        else if (positivo("VALORSUBSTITUICAO"))
            campo("pMVAST_N19", Dinheiro(valor("VALORSUBSTITUICAO")));
        if (!valor("REDUCAO").IsZero())
            campo("pRedBCST_N20", Dinheiro(valor("REDUCAO")));
        if (positivo("BASESUBST"))
            campo("vBCST_N21", Dinheiro(valor("BASESUBST")));
        if (positivo("ALIQREDICMS"))
            campo("pRedBC_N14", Dinheiro(valor("ALIQREDICMS")));
        if (positivo("ALIQSUBSTITUICAO"))
            campo("pICMSST_N22", Dinheiro(valor("ALIQSUBSTITUICAO")));
        if (positivo("VLRSUBST"))
            campo("vICMSST_N23", Dinheiro(valor("VLRSUBST")));
        MontaCreditoSimples(doc);
    }

    // Interstate sharing, worked out here from the sums.
    if (valor("ALIQINTERNAICMS").Sign() > 0) {
        const TKxDecimal percPartilha =
            PercPartilhaDoItem(valor("PERCPARTILHA"), partilhaDestino, partilhaOrigem);
        const TKxDecimal fundo = nfeimpostos::Arredonda2(nfeimpostos::Percentual(baseDestino, valor("ALIQFCP")));
        const TKxDecimal diferenca =
            nfeimpostos::Arredonda2(icmsDestino - nfeimpostos::Percentual(somas.BaseIcms, valor("ALIQMACRO")));
        const TKxDecimal parteDestino = nfeimpostos::Arredonda2(nfeimpostos::Percentual(diferenca, percPartilha));
        campo("vBCUFDest_NA03", Dinheiro(baseDestino));
        campo("pFCPUFDest_NA05", Dinheiro(valor("ALIQFCP")));
        campo("vFCPUFDest_NA13", Dinheiro(fundo));
        campo("pICMSUFDest_NA07", Dinheiro(valor("ALIQINTERNAICMS")));
        campo("pICMSInter_NA09", Dinheiro(valor("ALIQICMS").IsZero() ? valor("ALIQMACRO") : valor("ALIQICMS")));
        campo("pICMSInterPart_NA11", Dinheiro(percPartilha));
        campo("vICMSUFDest_NA15", Dinheiro(partilhaDestino));
        campo("vICMSUFRemet_NA17", Dinheiro(diferenca - parteDestino));
    }

    campo("CST_Q06", texto("FK_CSTPIS").trimmed());
    campo("vBC_Q07", Dinheiro(basePis));
    campo("pPIS_Q08", Dinheiro(valor("ALIQPIS")));
    campo("vPIS_Q09", Dinheiro(vlrPis));
    campo("CST_S06", texto("FK_CSTCOFINS").trimmed());
    campo("vBC_S07", Dinheiro(baseCofins));
    campo("pCOFINS_S08", Dinheiro(valor("ALIQCOFINS")));
    campo("vCOFINS_S11", Dinheiro(vlrCofins));

    MontaIpi(doc, true);
    MontaEncargosItem(doc);

    // A blank text is no text: the layout refuses an element of blanks.
    campo("infAdProd_V01", (textoItem + u' ' + texto("OBS")).trimmed());
    campo("cBenef_I05f", texto("CODBENEFUF").trimmed());
}
