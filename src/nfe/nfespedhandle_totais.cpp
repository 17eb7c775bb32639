#include "nfespedhandle.h"

#include "nfedocumento.h"
#include "nfespeddao.h"

#include "kxrounding.h"
#include "kxtextutils.h"

namespace nfetotais {

TKxDecimal Zero()
{
    return TKxDecimal(0, 2);
}

}  // namespace nfetotais

void TNfeSpedHandle::MontaTotais(qint64 pkNota, TNfeDocumento& doc)
{
    const TNfeVisao t = Le(TNfeSpedDao::SqlTotais(pkNota));
    const auto campo = [&doc](const char* nome, const QString& texto) { doc.SetCampo(QString::fromLatin1(nome), texto); };
    const auto valor = [&t](const char* coluna) { return t.Decimal(QString::fromLatin1(coluna)); };
    const auto dinheiro = [&](const char* nome, const char* coluna) { campo(nome, Dinheiro(valor(coluna))); };

    dinheiro("vBC_W03", "BASEICMS");
    dinheiro("vICMS_W04", "VLRICMS");
    dinheiro("vBCST_W05", "BASESUBST");
    dinheiro("vST_W06", "VLRSUBST");
    dinheiro("vICMSUFDest_W04e", "VLRPARTILHADEST");
    dinheiro("vICMSUFRemet_W04g", "VLRPARTILHAORIG");
    const TKxDecimal partilhaDestino = valor("VLRPARTILHADEST");
    if (partilhaDestino.Sign() > 0)
        dinheiro("vFCPUFDest_W04c", "VLRFUNDOPOBREZA");
    campo("vFCP_W04h", partilhaDestino.IsZero() ? Dinheiro(valor("VLRFUNDOPOBREZA")) : Dinheiro(nfetotais::Zero()));
    dinheiro("vFCPST_W06a", "VLRFUNDOPOBREZAST");
    dinheiro("vFCPSTRet_W06b", "VLRFUNDOPOBREZASTA");
    dinheiro("vICMSDeson_W04a", "VLRICMSDESON");
    dinheiro("vFrete_W08", "VLRFRETE");
    dinheiro("vSeg_W09", "VLRSEGURO");
    dinheiro("vOutro_W15", "VLROUTRASDESP");
    dinheiro("vDesc_W10", "TOTALDESCONTOITEM");
    dinheiro("vII_W11", "VLRII");
    campo("vIPIDevol_W12a", Dinheiro(nfetotais::Zero()));
    dinheiro("vIPI_W12", "VLRIPI");
    const QString atividade = m_nota.Texto(QStringLiteral("ATVEMP")).trimmed();
    if (doc.Campo(QStringLiteral("finNFe_B25")) == QLatin1String("4") &&
        (atividade == QLatin1String("1") || atividade == QLatin1String("3"))) {
        campo("vIPI_W12", Dinheiro(nfetotais::Zero()));
        dinheiro("vIPIDevol_W12a", "VLRIPI");
    }
    const TKxDecimal retidos = Le(TNfeSpedDao::SqlImpostosRetidos(pkNota)).Decimal(QStringLiteral("VLR"));
    if (!retidos.IsZero()) {
        campo("vPIS_W13", Dinheiro(nfetotais::Zero()));
        campo("vCOFINS_W14", Dinheiro(nfetotais::Zero()));
    } else {
        dinheiro("vPIS_W13", "VLRPIS");
        dinheiro("vCOFINS_W14", "VLRCOFINS");
    }
    if (valor("TOTALSERVICO").Sign() > 0) {
        dinheiro("vServ_W18", "TOTALSERVICO");
        dinheiro("vBC_W19", "BASEISS");
        // Only the withheld ISS is declared withheld.
        const TKxDecimal retido = valor("VLRISSRETIDO");
        campo("vISS_W20", Dinheiro(valor("VLRISS") + retido));
        if (retido.Sign() > 0)
            campo("vISSRet_W22f", Dinheiro(retido));
        campo("dCompet_W22a", m_nota.Data(QStringLiteral("DATAEMISSAO")).toString(QStringLiteral("yyyy-MM-dd")));
        // The company's special tax regime (1 to 6); none leaves the code out.
        const QString regime = m_nota.TemColuna(QStringLiteral("REGIMEESPECIALTRIB"))
                                   ? m_nota.Texto(QStringLiteral("REGIMEESPECIALTRIB")).trimmed()
                                   : QString();
        if (!regime.isEmpty())
            campo("cRegTrib_W22g", regime);
        if (valor("VLRPIS").Sign() > 0) {
            dinheiro("vRetPIS_W24", "VLRPIS");
            dinheiro("vRetCOFINS_W25", "VLRCOFINS");
            dinheiro("vRetCSLL_W26", "VLRCSLL");
        }
        campo("vOutro_W15", Dinheiro(nfetotais::Zero()));
    }
    if (!m_ajuste) {
        if (m_valorComplemento.Sign() > 0) {
            campo("vProd_W07", Dinheiro(m_valorComplemento));
            campo("vNF_W16", Dinheiro(m_valorComplemento));
        } else {
            dinheiro("vProd_W07", "TOTALPRODUTO");
            dinheiro("vNF_W16", "TOTAL_NFE");
        }
        if (m_totalTributos.Sign() > 0)
            campo("vTotTrib_W16a", Dinheiro(m_totalTributos));
    }
}

void TNfeSpedHandle::MontaTransporte(qint64 pkNota, TNfeDocumento& doc)
{
    const TNfeVisao t = Le(TNfeSpedDao::SqlTransporte(pkNota));
    const auto campo = [&doc](const char* nome, const QString& texto) { doc.SetCampo(QString::fromLatin1(nome), texto); };
    const auto texto = [&t](const char* coluna) { return t.Texto(QString::fromLatin1(coluna)).trimmed(); };

    const qint64 tipoFrete = t.Inteiro(QStringLiteral("TIPOFRETE"));
    if (tipoFrete >= 1 && tipoFrete <= 5)
        campo("modFrete_X02", QString::number(tipoFrete - 1));
    else if (tipoFrete == 9)
        campo("modFrete_X02", QStringLiteral("9"));
    if (tipoFrete == 9)
        return;

    const bool juridica = texto("TIPOPESSOA") == QLatin1String("J");
    if (!juridica) {
        campo("CPF_X05", texto("CNPJ"));
    } else {
        campo("CNPJ_X04", texto("CNPJ"));
        campo("IE_X07", QString(texto("IE")).remove(u'.'));
    }
    campo("xNome_X06", TrataTexto(texto("NOME")));
    campo("xEnder_X08", TrataTexto(texto("ENDER")));
    campo("xMun_X09", texto("MUNICIPIO"));
    campo("UF_X10", texto("FK_UF"));
    campo("qVol_X27", texto("CARACVOLUMES"));
    campo("esp_X28", texto("CARACESPECIE"));
    campo("marca_X29", texto("CARACMARCA"));
    campo("nVol_X30", texto("CARACNUMERO"));
    campo("pesoL_X31", Peso(t.Decimal(QStringLiteral("PESOLIQUIDO"))));
    campo("pesoB_X32", Peso(t.Decimal(QStringLiteral("PESOBRUTO"))));
    const QString placa = texto("CARACPLACA");
    if (!placa.isEmpty()) {
        campo("placa_X19", placa.toUpper());
        campo("uf_X20", texto("FK_UF"));
        campo("rntc_X21", QStringLiteral("0"));
    }
}

QString TNfeSpedHandle::IndicadorPagamento()
{
    const bool entrada = m_nota.Inteiro(QStringLiteral("NF_ENTRADA")) != 0;
    TNfeVisao titulos = Le(TNfeSpedDao::SqlTitulos(m_pkNota, entrada));
    if (titulos.Vazia())
        return QString();
    titulos.Posiciona(titulos.Linhas() - 1);
    const QDate emissao = m_nota.Data(QStringLiteral("DATAEMISSAO"));
    const QDate vencimento = titulos.Data(QStringLiteral("VENCIMENTO"));
    if (titulos.Linhas() == 1 && vencimento == emissao)
        return QStringLiteral("0");
    if (vencimento != emissao)
        return QStringLiteral("1");
    return QString();
}

void TNfeSpedHandle::MontaCobranca(TNfeDocumento& doc)
{
    const auto campo = [&doc](const char* nome, const QString& texto) { doc.SetCampo(QString::fromLatin1(nome), texto); };
    const auto semPagamento = [&] {
        doc.IniciaParte(QStringLiteral("YA"));
        campo("tPag_YA02", QStringLiteral("90"));
        campo("vPag_YA03", Dinheiro(nfetotais::Zero()));
        doc.GravaParte(QStringLiteral("YA"));
    };
    if (m_operacao.Devolucao || m_operacao.NFeAjuste) {
        semPagamento();
        return;
    }
    const bool entrada = m_nota.Inteiro(QStringLiteral("NF_ENTRADA")) != 0;
    TNfeVisao titulos = Le(TNfeSpedDao::SqlTitulos(m_pkNota, entrada));
    if (titulos.Vazia()) {
        semPagamento();
        return;
    }
    const TKxDecimal financeiro = m_nota.Decimal(QStringLiteral("TOTALGERALFINANCEIRO"));
    const TKxDecimal retidos = Le(TNfeSpedDao::SqlImpostosRetidos(m_pkNota)).Decimal(QStringLiteral("VLR"));
    campo("nFat_Y03", QString::number(m_nota.Inteiro(QStringLiteral("NUMERO"))));
    campo("vOrig_Y04", Dinheiro(financeiro));
    campo("vDesc_Y05", Dinheiro(retidos));
    campo("vLiq_Y06", Dinheiro(financeiro - retidos));
    for (int i = 0; i < titulos.Linhas(); ++i) {
        titulos.Posiciona(i);
        doc.IniciaDuplicata();
        campo("nDup_Y08", PadLeft(QString::number(i + 1), 3, u'0'));
        campo("dVenc_Y09", titulos.Data(QStringLiteral("VENCIMENTO")).toString(QStringLiteral("yyyy-MM-dd")));
        campo("vDup_Y10", Dinheiro(titulos.Decimal(QStringLiteral("VALOR"))));
        doc.GravaDuplicata();
    }
    doc.IniciaParte(QStringLiteral("YA"));
    const QString indicador = IndicadorPagamento();
    if (!indicador.isEmpty())
        campo("indPag_YA01b", indicador);
    campo("tPag_YA02", QStringLiteral("14"));
    campo("vPag_YA03", Dinheiro(financeiro));
    doc.GravaParte(QStringLiteral("YA"));
}

void TNfeSpedHandle::MontaInfAdicionais(TNfeDocumento& doc)
{
    QString texto;
    const QString ibama = m_nota.Texto(QStringLiteral("CODIBAMA")).trimmed();
    if (!ibama.isEmpty())
        texto = QStringLiteral("Cod. Ibama: ") + ibama + QStringLiteral(" / ");
    TNfeVisao mensagens = Le(TNfeSpedDao::SqlMensagens(m_pkNota));
    for (int i = 0; i < mensagens.Linhas(); ++i) {
        mensagens.Posiciona(i);
        texto += mensagens.Texto(QStringLiteral("MENSAGEM")) + QStringLiteral(" / ");
    }
    texto.replace(QChar(0x00BA), u' ');
    texto.remove(u'\n');

    const QString entrega = doc.Campo(QStringLiteral("infCpl_Z03"));
    QString informacao = entrega.isEmpty() ? TrataTexto(texto) : entrega + u' ' + TrataTexto(texto);
    if (m_totalTributos.Sign() > 0) {
        // Without a base there is no percentage to show; zero rather than a division by zero.
        const TKxDecimal percentual = m_baseTributos.IsZero()
                                          ? TKxDecimal(0, 2)
                                          : (m_totalTributos * TKxDecimal::FromInt(100)).Dividido(m_baseTributos, 2);
        informacao += QStringLiteral("Valor Aproximado dos Tributos R$:") +
                      FormatMoney(m_totalTributos.Rescaled(2).ToDouble()) + u' ' +
                      FormatMoney(percentual.ToDouble()) + QStringLiteral("% (Fonte IBPT A5G7R1).");
    }
    // The schema refuses blanks at either end: a delivery sentence with no
    // message after it would end in one.
    doc.SetCampo(QStringLiteral("infCpl_Z03"), informacao.trimmed());
}
