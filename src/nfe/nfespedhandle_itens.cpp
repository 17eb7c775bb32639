#include "nfespedhandle.h"

#include "nfedocumento.h"
#include "nfespeddao.h"

#include "empresa.h"
#include "kxexception.h"
#include "kxrounding.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"

#include <initializer_list>

namespace nfeitens {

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

QString Preferencia(int coluna)
{
    return Preferencias()->GetFieldAsString(coluna).trimmed();
}

// Line breaks have no place in a one-line element of the layout.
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

QString OrigemDoProduto(const TNfeVisao& produto)
{
    const QString propria = produto.Texto(QStringLiteral("ORIGMERC")).trimmed();
    return propria.isEmpty() ? produto.Texto(QStringLiteral("CST1DIGITO")).trimmed() : propria;
}

}  // namespace nfeitens

TSqlComando TNfeSpedHandle::SqlProduto(const QString& produto)
{
    return {QStringLiteral("SELECT P.FK_UNIDADETRIB, P.FATORCONVUNIDTRIB, P.CST1DIGITO, O.ORIGMERC, "
                           "C.CLASSIFICACAO FROM FATPRODUTO P "
                           "LEFT JOIN ORIGMERCEMPRESA O ON O.FK_PRODUTO = P.PK_PRODUTO AND O.FK_EMPRESA = :EMPRESA "
                           "LEFT JOIN FATCLASFISCAL C ON C.PK_CLASFISCAL = P.FK_CLASFISCAL "
                           "WHERE P.PK_PRODUTO = :PRODUTO"),
            {{QStringLiteral("EMPRESA"), TNfeSpedDao::EmpresaSessao()}, {QStringLiteral("PRODUTO"), produto}}};
}

QString TNfeSpedHandle::TextoPlano(const TKxDecimal& valor)
{
    // The layout takes a bare integer or two to four decimals: "12.5" would be refused.
    QString texto = valor.Rescaled(std::min(valor.Scale(), 4)).ToString();
    if (texto.contains(u'.')) {
        while (texto.endsWith(u'0'))
            texto.chop(1);
        if (texto.endsWith(u'.'))
            texto.chop(1);
    }
    const int ponto = texto.indexOf(u'.');
    if (ponto >= 0 && texto.size() - ponto - 1 < 2)
        texto += u'0';
    return texto;
}

void TNfeSpedHandle::MontaItem(TNfeDocumento& doc)
{
    const auto campo = [&doc](const char* nome, const QString& texto) { doc.SetCampo(QString::fromLatin1(nome), texto); };
    const auto texto = [this](const char* coluna) { return m_itens.Texto(QString::fromLatin1(coluna)); };
    const auto valor = [this](const char* coluna) { return m_itens.Decimal(QString::fromLatin1(coluna)); };

    // Product data.
    campo("nItem_H02", QString::number(m_itens.Inteiro(QStringLiteral("NUMEROITEM"))));
    const QString codigo = texto("CODPROD").trimmed();
    campo("cProd_I02", nfeitens::Preferencia(TPrefComercial::UTILIZARCODALTERNATIVONFE) == QLatin1String("1")
                           ? texto("CODIGOALTERNATIVO").trimmed()
                           : codigo);
    const QString barras = texto("CODIGOBARRA").trimmed();
    const QString ean = barras.isEmpty() ? QStringLiteral("SEM GTIN") : barras;
    campo("cEAN_I03", ean);

    QString descricao = nfeitens::SemQuebras(
        nfeitens::Preferencia(TPrefComercial::UtilizaDescricaoRedNf) == QLatin1String("1") ? texto("PRODUTORED")
                                                                                           : texto("PRODUTTO"));
    QString textoItem;
    if (descricao.size() > 120) {
        textoItem = descricao.mid(120, 500);
        descricao.truncate(120);
    }
    campo("xProd_I04", TrataTexto(descricao));

    campo("NCM_I05", texto("NCM").trimmed());
    const QString cfop = texto("FK_CFOP").trimmed();
    campo("CFOP_I08", cfop);
    const QString unidade = texto("UNID_VENDA").trimmed();
    campo("uCom_I09", unidade);
    const TKxDecimal quantidade = valor("QTD");
    const TKxDecimal bruto = valor("VLRBRUTO");
    campo("qCom_I10", Quantidade(quantidade));
    campo("vUnCom_I10a", ValorUnitario(valor("VLRUNIT")));
    campo("vProd_I11", Dinheiro(bruto));
    campo("cEANTrib_I12", ean);
    campo("uTrib_I13", unidade);
    campo("qTrib_I14", Quantidade(quantidade));
    campo("vUnTrib_I14a", ValorUnitario(valor("VLRUNIT")));
    if (valor("VLRDESC").Sign() > 0)
        campo("vDesc_I17", Dinheiro(valor("VLRDESC")));
    const QString cest = texto("CEST").trimmed();
    campo("CEST_I05c", cest);
    if (!cest.isEmpty()) {
        campo("indEscala_I05d", texto("INDPRODESCALA").trimmed());
        campo("CNPJFab_I05e", texto("CNPJFAB").trimmed());
    }
    campo("cBenef_I05f", texto("CODBENEFUF").trimmed());

    const TNfeVisao produto = Le(SqlProduto(codigo));
    const QString origem = nfeitens::OrigemDoProduto(produto);
    campo("orig_N11", origem);

    // Taxable unit of an export.
    const QString unidadeTrib = produto.Texto(QStringLiteral("FK_UNIDADETRIB")).trimmed();
    if ((!unidadeTrib.isEmpty() && unidadeTrib != unidade && m_operacao.Exportacao) || CfopFimExportacao(cfop)) {
        const TKxDecimal fator = produto.Decimal(QStringLiteral("FATORCONVUNIDTRIB"));
        // The unit value is the gross total over the taxable quantity: a zero
        // factor would divide by zero.
        if (fator.IsZero())
            throw EKxError(QStringLiteral("-O produto %1 (item %2) não tem fator de conversão para a unidade "
                                          "tributável. Informe o fator no cadastro do produto.")
                               .arg(codigo, QString::number(m_itens.Inteiro(QStringLiteral("NUMEROITEM")))));
        const TKxDecimal quantidadeTrib = RoundByMask(QStringLiteral("0,.0000"), quantidade * fator);
        if (quantidadeTrib.IsZero())
            throw EKxError(QStringLiteral("-A quantidade tributável do produto %1 (item %2) é zero.")
                               .arg(codigo, QString::number(m_itens.Inteiro(QStringLiteral("NUMEROITEM")))));
        campo("uTrib_I13", unidadeTrib);
        campo("qTrib_I14", Quantidade(quantidadeTrib));
        campo("vUnTrib_I14a", ValorUnitario(bruto.Dividido(quantidadeTrib, 10)));
    }

    // Approximate tributes.
    if (texto("USOCONSUMO").trimmed() == QLatin1String("1")) {
        const TKxDecimal taxa = origem != QLatin1String("0") ? valor("ALIQIPBTAXEST") + valor("ALIQIPBTAXIMPORT")
                                                             : valor("ALIQIPBTAXFED") + valor("ALIQIPBTAXEST");
        const TKxDecimal tributos = nfeitens::Arredonda2(nfeitens::Percentual(bruto, taxa));
        campo("vTotTrib_M02", Dinheiro(tributos));
        m_totalTributos += tributos;
        m_baseTributos += bruto;
    }

    // A service pays ISSQN instead of ICMS and IPI: the layout gives an item
    // one or the other, so a service item gets no ICMS group at all.
    if (!Servico())
        MontaIcms(doc);

    MontaItemImpostos(doc, textoItem);
}

void TNfeSpedHandle::MontaIcms(TNfeDocumento& doc)
{
    const auto campo = [&doc](const char* nome, const QString& texto) { doc.SetCampo(QString::fromLatin1(nome), texto); };
    const auto valor = [this](const char* coluna) { return m_itens.Decimal(QString::fromLatin1(coluna)); };

    const TSituacaoItem situacao = SituacaoItem(doc);
    MontaIcmsCst(doc, situacao.Cst, nullptr);

    // ICMS of a company under Simples Nacional.
    MontaIcmsSimples(doc, situacao.Csosn);
    if (situacao.Csosn == QLatin1String("900")) {
        campo("modBC_N13", QStringLiteral("3"));
        campo("vBC_N15", Dinheiro(valor("BASEICMS")));
        campo("pICMS_N16", TextoPlano(valor("ALIQICMS")));
        campo("vICMS_N17", Dinheiro(valor("VLRICMS")));
        campo("modBCST_N18", QStringLiteral("4"));
        campo("pMVAST_N19", QStringLiteral("0.00"));
        if (valor("MARGEMLUCRO").Sign() > 0)
            campo("pMVAST_N19", Dinheiro(valor("MARGEMLUCRO")));
        else if (valor("VALORSUBSTITUICAO").Sign() > 0)
            campo("pMVAST_N19", Dinheiro(valor("VALORSUBSTITUICAO")));
        if (!valor("REDUCAO").IsZero())
            campo("pRedBCST_N20", Dinheiro(valor("REDUCAO")));
        campo("vBCST_N21", Dinheiro(valor("BASESUBST")));
        if (valor("ALIQREDICMS").Sign() > 0)
            campo("pRedBC_N14", Dinheiro(valor("ALIQREDICMS")));
        campo("pICMSST_N22", Dinheiro(valor("ALIQSUBSTITUICAO")));
        campo("vICMSST_N23", Dinheiro(valor("VLRSUBST")));
        // The buyer's credit is the Simples credit rate on the item, as for
        // 101: the ICMS of the operation is not the buyer's to credit.
        MontaCreditoSimples(doc);
    }

    // Interstate sharing and the poverty fund, as the tax engine stored them.
    const TKxDecimal partilhaDestino = valor("VLRPARTILHADEST");
    const TKxDecimal fundoPobreza = valor("VLRFUNDOPOBREZA");
    if (partilhaDestino.Sign() > 0) {
        campo("vBCUFDest_NA03", Dinheiro(valor("VLRBASEICMSDEST")));
        if (fundoPobreza.Sign() > 0) {
            campo("vBCFCPUFDest_NA04", Dinheiro(valor("VLRBASEICMSDEST")));
            campo("pFCPUFDest_NA05", Dinheiro(valor("ALIQFCP")));
            campo("vFCPUFDest_NA13", Dinheiro(fundoPobreza));
        } else {
            campo("vBCFCPUFDest_NA04", QStringLiteral("0.00"));
            campo("pFCPUFDest_NA05", QStringLiteral("0.00"));
            campo("vFCPUFDest_NA13", QStringLiteral("0.00"));
        }
        campo("pICMSUFDest_NA07", Dinheiro(valor("ALIQINTERNAICMS")));
        campo("pICMSInter_NA09",
              Dinheiro(valor("ALIQICMS").IsZero() ? valor("ALIQMACRO") : valor("ALIQICMS")));
        // The percentage the tax engine shared the value with, kept on the
        // item's tax row: the preference may have changed since.
        campo("pICMSInterPart_NA11",
              Dinheiro(PercPartilhaDoItem(valor("PERCPARTILHA"), partilhaDestino, valor("VLRPARTILHAORIG"))));
        campo("vICMSUFDest_NA15", Dinheiro(partilhaDestino));
        campo("vICMSUFRemet_NA17", Dinheiro(valor("VLRPARTILHAORIG")));
    }
    campo("pST_N26a", Dinheiro(valor("PST")));
    campo("vICMSSubstituto_N26b", Dinheiro(valor("VLRICMSSUBSTITUTO")));
    if (valor("VLRFUNDOPOBREZASTA").Sign() > 0) {
        campo("vBCFCPSTRet_N27a", Dinheiro(valor("BASEICMSSTRET")));
        campo("pFCPSTRet_N27b", Dinheiro(valor("ALIQFCP")));
        campo("vFCPSTRet_N27d", Dinheiro(valor("VLRFUNDOPOBREZASTA")));
    }
    if (fundoPobreza.Sign() > 0 && partilhaDestino.IsZero()) {
        campo("vBCFCP_N17a", Dinheiro(valor("BASEICMS")));
        campo("pFCP_N17b", Dinheiro(valor("ALIQFCP")));
        campo("vFCP_N17c", Dinheiro(fundoPobreza));
    }
    if (valor("VLRFUNDOPOBREZAST").Sign() > 0) {
        campo("vBCFCPST_N23a", Dinheiro(valor("BASESUBST")));
        campo("pFCPST_N23b", Dinheiro(valor("ALIQFCP")));
        campo("vFCPST_N23d", Dinheiro(valor("VLRFUNDOPOBREZAST")));
    }
}

bool TNfeSpedHandle::Servico() const
{
    return m_itens.Texto(QStringLiteral("PRODUTOSERVICO")).trimmed() == QLatin1String("S");
}

TNfeSpedHandle::TSituacaoItem TNfeSpedHandle::SituacaoItem(TNfeDocumento& doc)
{
    TSituacaoItem situacao;
    situacao.Cst = m_itens.Texto(QStringLiteral("SITTRIB")).trimmed();
    if (nfeitens::Preferencia(TPrefComercial::VersaoNFe) != QLatin1String("vm40")) {
        doc.SetCampo(QStringLiteral("CST_N12"), situacao.Cst);
        return situacao;
    }
    situacao.Csosn = m_itens.Texto(QStringLiteral("FK_CSOSN")).trimmed();
    if (doc.Campo(QStringLiteral("CRT_C21")) == QLatin1String("1"))
        doc.SetCampo(QStringLiteral("CSOSN_N12a"), situacao.Csosn);
    else
        doc.SetCampo(QStringLiteral("CST_N12"), situacao.Cst);
    if (!situacao.Csosn.isEmpty())
        situacao.Cst.clear();
    return situacao;
}

void TNfeSpedHandle::MontaIcmsCst(TNfeDocumento& doc, const QString& cst, const TSomasIcms* somas)
{
    using nfeitens::Em;
    const auto campo = [&doc](const char* nome, const QString& texto) { doc.SetCampo(QString::fromLatin1(nome), texto); };
    const auto valor = [this](const char* coluna) { return m_itens.Decimal(QString::fromLatin1(coluna)); };
    const auto retido = [&] {
        campo("vBCSTRet_N26", Dinheiro(valor("BASEICMSSTRET")));
        campo("vICMSSTRet_N27", Dinheiro(valor("VLRICMSSTRET")));
    };

    if (Em(cst, {"20", "51", "70", "90"})) {
        if (valor("ALIQREDICMS_2").Sign() > 0)
            campo("pRedBC_N14", Dinheiro(valor("ALIQREDICMS_2")));
        if (valor("ALIQREDICMS").Sign() > 0)  // the item's own reduction wins
            campo("pRedBC_N14", Dinheiro(valor("ALIQREDICMS")));
    }
    if (Em(cst, {"00", "10", "20", "51", "70", "90"})) {
        campo("modBC_N13", QStringLiteral("3"));
        campo("vBC_N15", Dinheiro(somas ? somas->BaseIcms : valor("BASEICMS")));
        campo("pICMS_N16", TextoPlano(valor("ALIQICMS")));
        if (cst == QLatin1String("51")) {
            campo("vBC_N15", Dinheiro(valor("BASEICMS")));
            campo("pICMS_N16", Dinheiro(valor("ALIQICMS")));
            campo("vICMSOp_N16a", Dinheiro(valor("VLRICMS") + valor("VLRDIF")));
            campo("pDif_N16b", Dinheiro(valor("ALIQDIF")));
            campo("vICMSDif_N16c", Dinheiro(valor("VLRDIF")));
        }
        campo("vICMS_N17", Dinheiro(somas ? somas->VlrIcms : valor("VLRICMS")));
        if (cst != QLatin1String("51"))
            retido();
    }
    if (Em(cst, {"10", "30", "70", "90"})) {
        campo("modBCST_N18", QStringLiteral("4"));
        if (valor("MARGEMLUCRO").Sign() > 0)
            campo("pMVAST_N19", Dinheiro(valor("MARGEMLUCRO")));
        else if (valor("VALORSUBSTITUICAO").Sign() > 0)
            campo("pMVAST_N19", Dinheiro(valor("VALORSUBSTITUICAO")));
        if (!valor("REDUCAO").IsZero())
            campo("pRedBCST_N20", Dinheiro(valor("REDUCAO")));
        campo("pICMSST_N22", Dinheiro(valor("ALIQSUBSTITUICAO")));
        retido();
    }
    if (Em(cst, {"10", "30", "60", "70", "90"})) {
        campo("vBCST_N21", Dinheiro(somas ? somas->BaseSubst : valor("BASESUBST")));
        campo("vICMSST_N23", Dinheiro(somas ? somas->VlrSubst : valor("VLRSUBST")));
        retido();
    }
    if (cst == QLatin1String("40")) {
        if (valor("MOTIVODESICMS").Sign() > 0) {
            campo("motDesICMS_N28", QString::number(m_itens.Inteiro(QStringLiteral("MOTIVODESICMS"))));
            campo("vICMSDeson_N28a", Dinheiro(valor("VLRICMSDESON")));
        }
        if (valor("VLRDESC").Sign() > 0)
            campo("vDesc_I17", Dinheiro(valor("VLRDESC") + DescontoIcmsMensagem(valor("VLRBRUTO"))));
    }
}

void TNfeSpedHandle::MontaIcmsSimples(TNfeDocumento& doc, const QString& csosn)
{
    const auto campo = [&doc](const char* nome, const QString& texto) { doc.SetCampo(QString::fromLatin1(nome), texto); };
    const auto valor = [this](const char* coluna) { return m_itens.Decimal(QString::fromLatin1(coluna)); };
    const auto credito = [&] { MontaCreditoSimples(doc); };
    const auto substituicao = [&] {
        campo("modBCST_N18", QStringLiteral("4"));
        if (valor("MARGEMLUCRO").Sign() > 0)
            campo("pMVAST_N19", Dinheiro(valor("MARGEMLUCRO")));
        else if (valor("VALORSUBSTITUICAO").Sign() > 0)
            campo("pMVAST_N19", Dinheiro(valor("VALORSUBSTITUICAO")));
        if (!valor("REDUCAO").IsZero())
            campo("pRedBCST_N20", Dinheiro(valor("REDUCAO")));
        campo("vBCST_N21", Dinheiro(valor("BASESUBST")));
        campo("pICMSST_N22", Dinheiro(valor("ALIQSUBSTITUICAO")));
        campo("vICMSST_N23", Dinheiro(valor("VLRSUBST")));
    };

    if (csosn == QLatin1String("101")) {
        credito();
    } else if (csosn == QLatin1String("201")) {
        substituicao();
        credito();
    } else if (csosn == QLatin1String("202")) {
        substituicao();
    } else if (csosn == QLatin1String("500")) {
        campo("vBCST_N21", Dinheiro(valor("BASESUBST")));
        campo("vICMSST_N23", Dinheiro(valor("VLRSUBST")));
        campo("vBCSTRet_N26", Dinheiro(valor("BASEICMSSTRET")));
        campo("vICMSSTRet_N27", Dinheiro(valor("VLRICMSSTRET")));
    }
}

void TNfeSpedHandle::MontaCreditoSimples(TNfeDocumento& doc)
{
    const qint64 item = m_itens.Inteiro(QStringLiteral("PK_ITEMPEDIDONOTA"));
    TKxDecimal taxa = Le(TNfeSpedDao::SqlAliquotaCreditoSN(item)).Decimal(QStringLiteral("PERCCREDSN"));
    if (taxa.IsZero())
        taxa = Le(TNfeSpedDao::SqlAliquotaClasseIcms(item, m_nota.Texto(QStringLiteral("CLIFORUF")).trimmed()))
                   .Decimal(QStringLiteral("ALIQICMS"));
    doc.SetCampo(QStringLiteral("pCredSN_N29"), Dinheiro(taxa));
    doc.SetCampo(QStringLiteral("vCredICMSSN_N30"),
                 Dinheiro(nfeitens::Percentual(m_itens.Decimal(QStringLiteral("VLRBRUTO")), taxa)));
}

TKxDecimal TNfeSpedHandle::DescontoIcmsMensagem(const TKxDecimal& valorItem)
{
    TNfeVisao mensagens = Le(TNfeSpedDao::SqlMensagens(m_pkNota));
    for (int i = 0; i < mensagens.Linhas(); ++i) {
        mensagens.Posiciona(i);
        const QString mensagem = mensagens.Texto(QStringLiteral("MENSAGEM"));
        if (!mensagem.contains(QStringLiteral("% ICMS -")))
            continue;
        const QString texto = mensagem.left(mensagem.indexOf(u'%')).trimmed();
        TKxDecimal percentual;
        if (!TKxDecimal::TryParse(texto, &percentual))
            throw EKxError(QStringLiteral("-\"%1\" não é um percentual válido na mensagem da nota: %2")
                               .arg(texto, mensagem));
        return nfeitens::Arredonda2(nfeitens::Percentual(valorItem, percentual));
    }
    return TKxDecimal(0, 2);
}
