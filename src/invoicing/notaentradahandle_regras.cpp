// What an incoming note runs when posted (supplier-product relations, the
// sums of an import note, the number check), the copy of a note into a new
// one, and the freight bill's share of the goods it carried.
#include "notaentradahandle.h"

#include "classiffiscal.h"
#include "cliforendereco.h"
#include "condpagto.h"
#include "formulafiscal.h"
#include "empresa.h"
#include "itemcentrocusto.h"
#include "itemnota.h"
#include "itemnotaentrada.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "notaentrada.h"
#include "notaentradadao.h"
#include "pedidonotacondpagto.h"
#include "pedidonotaimposto.h"
#include "pedidonotamensagem.h"
#include "pedidonotanaturezaextra.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "kxsql.h"

#include <QDateTime>

namespace notaentradaregras {

// A column copied as it is stored, null included.
void Copia(TBusiness* de, TBusiness* para, int coluna)
{
    const QVariant valor = de->FieldOf(coluna)->Value();
    if (valor.isNull())
        para->SetFieldNull(coluna);
    else
        para->FieldOf(coluna)->SetValue(valor);
}

// The tax-total columns that hold values (the text columns of the row stay).
const int kColunasValor[] = {
    TPedidoNotaImposto::baseSubst,      TPedidoNotaImposto::vlrSubst,         TPedidoNotaImposto::baseIR,
    TPedidoNotaImposto::vlrIR,          TPedidoNotaImposto::baseISS,          TPedidoNotaImposto::vlrISS,
    TPedidoNotaImposto::baseIPI,        TPedidoNotaImposto::vlrIPI,           TPedidoNotaImposto::isentoIPI,
    TPedidoNotaImposto::outrosIPI,      TPedidoNotaImposto::baseICMS,         TPedidoNotaImposto::vlrICMS,
    TPedidoNotaImposto::isentoICMS,     TPedidoNotaImposto::outrosICMS,       TPedidoNotaImposto::baseINSS,
    TPedidoNotaImposto::vlrINSS,        TPedidoNotaImposto::baseCOFINS,       TPedidoNotaImposto::vlrCOFINS,
    TPedidoNotaImposto::basePIS,        TPedidoNotaImposto::vlrPIS,           TPedidoNotaImposto::baseCSLL,
    TPedidoNotaImposto::vlrCSLL,        TPedidoNotaImposto::baseIPIFrete,     TPedidoNotaImposto::vlrIPIFrete,
    TPedidoNotaImposto::baseRedICMS,    TPedidoNotaImposto::vlrRedICMS,       TPedidoNotaImposto::vlrRepasseICMS,
    TPedidoNotaImposto::baseIcmsOpPropria, TPedidoNotaImposto::valorIcmsOpPropria, TPedidoNotaImposto::vlrIssRetido,
    TPedidoNotaImposto::vlrII,          TPedidoNotaImposto::BaseII,
};

// What an import note sums from its items.
const int kColunasImportacao[] = {
    TPedidoNotaImposto::baseICMS,   TPedidoNotaImposto::vlrICMS,    TPedidoNotaImposto::isentoICMS,
    TPedidoNotaImposto::baseIPI,    TPedidoNotaImposto::vlrIPI,     TPedidoNotaImposto::baseCOFINS,
    TPedidoNotaImposto::vlrCOFINS,  TPedidoNotaImposto::basePIS,    TPedidoNotaImposto::vlrPIS,
    TPedidoNotaImposto::baseRedICMS, TPedidoNotaImposto::vlrRedICMS, TPedidoNotaImposto::vlrII,
    TPedidoNotaImposto::BaseII,
};

} // namespace notaentradaregras

void TNotaEntradaHandle::RegistraFornecedorProduto(TNotaEntrada* nota)
{
    const int fornecedor = nota->GetFieldAsInteger(TPedidoNota::fk_clifor);
    TItemNota* itens = nota->GetItems();
    if (fornecedor <= 0 || !itens || !itens->Active() || itens->IsEmpty())
        return;
    itens->PushBookmark();
    try {
        for (itens->First(); !itens->Eof(); itens->Next()) {
            const QString produto = itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed();
            if (produto.isEmpty() || !TNotaEntradaDAO::CfopCompraVenda(itens->GetFieldAsString(TItemPedidoNota::fk_cfop)))
                continue;
            if (!TNotaEntradaDAO::FornecedorProdutoExiste(fornecedor, produto))
                TNotaEntradaDAO::InsereFornecedorProduto(fornecedor, produto);
        }
    } catch (...) {
        itens->PopBookmark();
        throw;
    }
    itens->PopBookmark();
}

void TNotaEntradaHandle::TotalizaImpostosImportacao(TNotaEntrada* nota)
{
    using namespace notaentradaregras;
    TPedidoNotaImposto* total = nota->GetImposto();
    for (int coluna : kColunasValor)
        total->SetFieldDecimal(coluna, TKxDecimal());
    nota->SetFieldDecimal(TPedidoNota::totalProduto, TKxDecimal());
    TKxDecimal totalProduto;
    QVector<TKxDecimal> somas(int(std::size(kColunasImportacao)));
    TItemNota* itens = nota->GetItems();
    if (itens && itens->Active() && !itens->IsEmpty()) {
        itens->PushBookmark();
        for (itens->First(); !itens->Eof(); itens->Next()) {
            TPedidoNotaImposto* imposto = itens->GetImposto();
            for (int i = 0; i < somas.size(); ++i)
                somas[i] += imposto->GetFieldAsDecimal(kColunasImportacao[i]);
            totalProduto += itens->GetFieldAsDecimal(TItemPedidoNota::totalBruto);
        }
        itens->PopBookmark();
    }
    for (int i = 0; i < somas.size(); ++i)
        total->SetFieldDecimal(kColunasImportacao[i], RoundValue(somas[i]));
    nota->SetFieldDecimal(TPedidoNota::totalProduto, RoundValue(totalProduto));
}

bool TNotaEntradaHandle::NumeroDisponivel(TNotaEntrada* nota)
{
    return TNotaEntradaDAO::NumeroUnico(nota->GetFieldAsInteger(TPedidoNota::fk_clifor),
                                        nota->GetFieldAsString(TPedidoNota::numero),
                                        nota->GetFieldAsString(TNota::fk_serieNota), nota->PKValue());
}

QVariant TNotaEntradaHandle::CopiaNota(const QVariant& origem, TNotaEntrada* destino)
{
    using notaentradaregras::Copia;
    TNotaEntrada fonte;
    if (!fonte.LoadByPk(origem) || fonte.IsEmpty())
        throw EKxError(QString::fromUtf8("-Nota de origem não encontrada!"));

    destino->LoadNew();
    destino->Append();
    const QDateTime agora = GetDefaultConnection()->DATETIME();
    // The program's one time format: the workstation's long format would not
    // fit the columns (10 characters).
    const QString hora = agora.time().toString(QStringLiteral("hh:mm:ss"));
    // The supplier first: choosing it fills defaults the copied values then override.
    Copia(&fonte, destino, TPedidoNota::fk_clifor);
    for (int coluna : {int(TPedidoNota::fk_empresa), int(TPedidoNota::fk_transp), int(TNota::fk_serieNota),
                       int(TPedidoNota::DesdobramentoIPI), int(TPedidoNota::fk_condPagto), int(TPedidoNota::vlrFrete),
                       int(TPedidoNota::vlrSeguro), int(TPedidoNota::vlrOutrasDesp), int(TNota::viaTransport),
                       int(TPedidoNota::fk_operNota), int(TPedidoNota::fk_endComercial), int(TPedidoNota::tipoFrete),
                       int(TPedidoNota::percDesconto), int(TPedidoNota::percEncargoFinan),
                       int(TNotaEntrada::emissaoPropria)})
        Copia(&fonte, destino, coluna);
    destino->SetFieldAsDateTime(TNotaEntrada::DataEntrada, QDateTime(QDate::currentDate(), QTime(0, 0)));
    destino->SetFieldAsDateTime(TNota::dataEmissao, QDateTime(agora.date(), QTime(0, 0)));
    destino->SetFieldAsString(TNota::horaEmissao, hora);
    destino->SetFieldAsString(TPedidoNota::horaGeracao, hora);
    destino->SetFieldAsDateTime(TPedidoNota::dataGeracao, agora);

    TCondPagto* condicao = destino->GetCondPagto();
    if (condicao && !condicao->IsEmpty() && condicao->GetFieldAsInteger(TCondPagto::fk_condpagtoEspec) == 5) {
        TPedidoNotaCondPagto* parcelas = destino->GetCondPagtoCustom();
        parcelas->Append();
        parcelas->SetFieldDecimal(TPedidoNotaCondPagto::percentual, TKxDecimal(100, 0));
        parcelas->SetFieldAsDateTime(TPedidoNotaCondPagto::datapagto, QDateTime(QDate::currentDate(), QTime(0, 0)));
        parcelas->Post();
    }

    TPedidoNotaMensagem* mensagensFonte = fonte.GetMensagens();
    TPedidoNotaMensagem* mensagens = destino->GetMensagens();
    if (mensagensFonte && mensagensFonte->Active() && mensagens) {
        for (mensagensFonte->First(); !mensagensFonte->Eof(); mensagensFonte->Next()) {
            mensagens->Append();
            Copia(mensagensFonte, mensagens, TPedidoNotaMensagem::obs);
            Copia(mensagensFonte, mensagens, TPedidoNotaMensagem::mensagem);
            mensagens->Post();
        }
    }

    TItemNota* itensFonte = fonte.GetItems();
    TItemNota* itens = destino->GetItems();
    for (itensFonte->First(); !itensFonte->Eof(); itensFonte->Next()) {
        itens->Append();
        Copia(itensFonte, itens, TItemPedidoNota::fk_produto);
        for (int coluna :
             {int(TItemPedidoNota::consumo), int(TItemPedidoNota::vlrUnitario), int(TItemPedidoNota::quantidade),
              int(TItemPedidoNota::percDesconto), int(TItemPedidoNota::fk_operNota), int(TItemPedidoNota::fk_macro),
              int(TItemPedidoNota::Fk_OperFisica), int(TItemPedidoNota::descricao),
              int(TItemPedidoNota::descricaoRed), int(TItemPedidoNota::fk_unidadeFisica),
              int(TItemPedidoNota::pesoLiquidoTotal), int(TItemPedidoNota::pesoBrutoTotal),
              int(TItemPedidoNota::aliqICMS), int(TItemPedidoNota::fk_clasFiscal), int(TItemPedidoNota::Licenca)})
            Copia(itensFonte, itens, coluna);
        TItemCentroCusto* centrosFonte = itensFonte->GetCentroCustos();
        TItemCentroCusto* centros = itens->GetCentroCustos();
        if (centrosFonte && centrosFonte->Active() && centros) {
            for (centrosFonte->First(); !centrosFonte->Eof(); centrosFonte->Next()) {
                centros->Append();
                Copia(centrosFonte, centros, TItemCentroCusto::fk_centroCusto);
                Copia(centrosFonte, centros, TItemCentroCusto::quantidade);
                centros->Post();
            }
        }
        itens->Post();
    }
    return destino->PKValue();
}

void TNotaEntradaHandle::AbreLinksConhecimento(int conhecimento, TKxDataSet* links)
{
    links->Close();
    TNotaEntradaDAO::SqlConhecimentoNotas(conhecimento).AplicaEm(links);
    links->Open();
}

void TNotaEntradaHandle::RateiaFrete(const TKxDecimal& valor, QVector<TParteFrete>& partes)
{
    TKxDecimal base;
    for (TParteFrete& parte : partes) {
        parte.Parte = TKxDecimal(0, 2);
        parte.ParteUnitaria = TKxDecimal(0, 4);
        if (parte.Medida.Sign() > 0 && parte.Quantidade.Sign() > 0)
            base += parte.Medida;
    }
    if (base.Sign() <= 0 || valor.IsZero())
        return;
    TKxDecimal distribuido(0, 2);
    int maior = -1;
    for (int i = 0; i < partes.size(); ++i) {
        TParteFrete& parte = partes[i];
        if (parte.Medida.Sign() <= 0 || parte.Quantidade.Sign() <= 0)
            continue;
        parte.Parte = RoundValue((valor * parte.Medida).Dividido(base, 10)).Rescaled(2);
        distribuido += parte.Parte;
        if (maior < 0 || parte.Medida > partes[maior].Medida)
            maior = i;
    }
    // The cents rounding took or left go to the largest share.
    partes[maior].Parte += valor.Rescaled(2) - distribuido;
    for (TParteFrete& parte : partes)
        if (parte.Quantidade.Sign() > 0)
            parte.ParteUnitaria = parte.Parte.Dividido(parte.Quantidade, 4);
}

void TNotaEntradaHandle::ApropriaFreteConhecimento(TNotaEntrada* conhecimento, const QVector<int>& notas)
{
    TPrefComercial* pref = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
    const QString tipo = pref->GetFieldAsString(TPrefComercial::TipoRateioConhecimentoTransp).trimmed();
    if (tipo != QLatin1String("1") && tipo != QLatin1String("2"))
        return;
    TPedidoNotaNaturezaExtra* naturezas = conhecimento->GetNaturezaExtra();
    if (!naturezas || !naturezas->Active() || naturezas->IsEmpty())
        return;
    const TKxDecimal valor = naturezas->GetFieldAsDecimal(TPedidoNotaNaturezaExtra::VLRCONTABIL);

    // One base over every item of every carried note, so the shares add up
    // to the freight bill's value whatever the number of notes.
    QVector<TParteFrete> partes;
    for (int nota : notas) {
        const QVector<kxsql::TRow> linhas = kxsql::Select(
            GetDefaultConnection(),
            QStringLiteral("SELECT FK_PRODUTO, QUANTIDADE, PESOBRUTOTOTAL FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = "
                           ":NOTA ORDER BY NUMEROITEM, PK_ITEMPEDIDONOTA"),
            {{QStringLiteral("NOTA"), nota}});
        for (const kxsql::TRow& linha : linhas) {
            TParteFrete parte;
            parte.Produto = linha[0].toString().trimmed();
            TKxDecimal::TryParse(linha[1].toString(), &parte.Quantidade);
            TKxDecimal peso;
            TKxDecimal::TryParse(linha[2].toString(), &peso);
            parte.Medida = tipo == QLatin1String("1") ? parte.Quantidade : peso;
            partes.append(parte);
        }
    }
    RateiaFrete(valor, partes);

    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    const int chave = conhecimento->GetFieldAsInteger(TPedidoNota::pk_pedidoNota);
    const QDate hoje = GetDefaultConnection()->DATE();
    for (const TParteFrete& parte : partes)
        if (parte.Parte.Sign() != 0)
            TNotaEntradaDAO::ExecutaPrecoMedio(empresa, chave, hoje, parte.Produto, parte.ParteUnitaria,
                                             parte.Quantidade);
}

void TNotaEntradaHandle::AplicaAliquotasImportacao(TItemNota* item, TNotaEntrada* nota)
{
    if (!item || !nota || nota->GetFieldAsBoolean(TNotaEntrada::ImportXml))
        return;
    TClassifFiscal* classificacao = item->GetClassifFiscal();
    if (classificacao && !classificacao->IsEmpty())
        item->SetFieldDecimal(TItemPedidoNota::aliqIPI,
                              classificacao->GetFieldAsDecimal(TClassifFiscal::impostoimport));
    TFormulaFiscal* formula = item->GetFormulaFiscal();
    TCliForEndereco* endereco = nota->GetEndComercial();
    if (!formula || formula->IsEmpty() || !endereco || endereco->IsEmpty())
        return;
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 ALIQICMS FROM FATCLASSEICMSALIQ WHERE FK_CLASSEICMS = :CLASSE AND FK_UF = "
                       "CAST(:UF AS VARCHAR(2)) ORDER BY PK_CLASSEICMSALIQ"),
        {{QStringLiteral("CLASSE"), formula->GetFieldAsInteger(TFormulaFiscal::fk_classeicms)},
         {QStringLiteral("UF"), endereco->GetFieldAsString(TCliForEndereco::fk_uf).trimmed()}});
    if (linhas.isEmpty() || linhas[0][0].isNull())
        return;
    TKxDecimal aliquota;
    TKxDecimal::TryParse(linhas[0][0].toString(), &aliquota);
    item->SetFieldDecimal(TItemPedidoNota::aliqICMS, aliquota);
}
