#include "relatoriorecebimentofiscalhandle.h"

#include "kxdataset.h"
#include "kxfield.h"

namespace {

bool Inteiro(const QString& texto, qlonglong* valor)
{
    bool ok = false;
    *valor = texto.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

TSqlComando TRelatorioRecebimentoFiscalFacade::SQLRelatorio(const QString& tipo, int empresa,
                                                            const TFiltroRecebimentoFiscal& filtro)
{
    return tipo == QLatin1String("analitico") ? TRelatorioRecebimentoFiscalDAO::SQLAnalitico(empresa, filtro)
                                              : TRelatorioRecebimentoFiscalDAO::SQLSintetico(empresa, filtro);
}

TSelecaoStatusNotas TRelatorioRecebimentoFiscalHandle::SelecaoStatus(bool todas, bool recebidas, bool emAberto,
                                                                    bool recebidoFisico)
{
    const QList<int> recebidasLista = {4, 6, 7, 8, 9, 10, 11};
    if (todas)
        return {QList<int>{1, 2} + recebidasLista, QStringLiteral("- contendo todas as notas ")};
    if (emAberto && recebidoFisico)
        return {{1, 2}, QStringLiteral("- contendo notas em aberto e recebidas fisicamente ")};
    if (recebidas && emAberto)
        return {QList<int>{1} + recebidasLista, QStringLiteral("- contendo notas recebidas e em aberto ")};
    if (recebidas && recebidoFisico)
        return {QList<int>{2} + recebidasLista, QStringLiteral("- contendo notas recebidas e recebidas fisicamente ")};
    if (recebidas)
        return {recebidasLista, QStringLiteral("- contendo somente notas recebidas ")};
    if (emAberto)
        return {{1}, QStringLiteral("- contendo somente notas em aberto ")};
    if (recebidoFisico)
        return {{2}, QStringLiteral("- contendo somente notas recebidas fisicamente ")};
    return {};
}

TFalhaFiltro TRelatorioRecebimentoFiscalHandle::ValidaFiltros(const TFiltrosDigitados& f, bool analitico)
{
    const QString notaIni = f.NotaInicial.trimmed();
    const QString notaFim = f.NotaFinal.trimmed();
    const QString prodIni = analitico ? f.ProdutoInicial.trimmed() : QString();
    const QString prodFim = analitico ? f.ProdutoFinal.trimmed() : QString();
    const QString fornIni = f.FornecedorInicial.trimmed() == QLatin1String("0") ? QString() : f.FornecedorInicial.trimmed();
    const QString fornFim = f.FornecedorFinal.trimmed() == QLatin1String("0") ? QString() : f.FornecedorFinal.trimmed();

    if (notaIni.isEmpty() && notaFim.isEmpty() && prodIni.isEmpty() && prodFim.isEmpty() && fornIni.isEmpty() &&
        fornFim.isEmpty() && f.DataInicial.isNull() && f.DataFinal.isNull())
        return {QStringLiteral("Selecione ao menos um filtro."), QStringLiteral("NotaInicial")};

    if (notaIni.isEmpty() && !notaFim.isEmpty())
        return {QStringLiteral("Nota Fiscal Inicial não pode estar em branco."), QStringLiteral("NotaInicial")};
    if (!notaIni.isEmpty() && notaFim.isEmpty())
        return {QStringLiteral("Nota Fiscal Final não pode estar em branco."), QStringLiteral("NotaFinal")};
    if (!notaIni.isEmpty()) {
        qlonglong ini = 0;
        qlonglong fim = 0;
        if (!Inteiro(notaIni, &ini))
            return {QStringLiteral("Nota Fiscal Inicial deve ser um número."), QStringLiteral("NotaInicial")};
        if (!Inteiro(notaFim, &fim))
            return {QStringLiteral("Nota Fiscal Final deve ser um número."), QStringLiteral("NotaFinal")};
        if (fim < ini)
            return {QStringLiteral("Nota Fiscal Inicial não pode ser maior que Nota Fiscal Final."),
                    QStringLiteral("NotaInicial")};
    }

    if (prodIni.isEmpty() && !prodFim.isEmpty())
        return {QStringLiteral("Produto Inicial não pode estar em branco."), QStringLiteral("ProdutoInicial")};
    if (!prodIni.isEmpty() && prodFim.isEmpty())
        return {QStringLiteral("Produto Final não pode estar em branco."), QStringLiteral("ProdutoFinal")};
    if (!prodIni.isEmpty() && prodIni > prodFim)
        return {QStringLiteral("Produto Inicial não pode ser maior que produto inicial."),
                QStringLiteral("ProdutoInicial")};

    if (fornIni.isEmpty() && !fornFim.isEmpty())
        return {QStringLiteral("Comprador Inicial não pode estar em branco."), QStringLiteral("FornecedorInicial")};
    if (!fornIni.isEmpty() && fornFim.isEmpty())
        return {QStringLiteral("Comprador Final não pode estar em branco."), QStringLiteral("FornecedorFinal")};
    if (!fornIni.isEmpty()) {
        qlonglong ini = 0;
        qlonglong fim = 0;
        if (!Inteiro(fornIni, &ini))
            return {QStringLiteral("Fornecedor Inicial deve ser um número."), QStringLiteral("FornecedorInicial")};
        if (!Inteiro(fornFim, &fim))
            return {QStringLiteral("Fornecedor Final deve ser um número."), QStringLiteral("FornecedorFinal")};
        if (ini > fim)
            return {QStringLiteral("Comprador Inicial não pode ser maior que produto inicial."),
                    QStringLiteral("FornecedorInicial")};
    }

    if (f.DataInicial.isNull() && !f.DataFinal.isNull())
        return {QStringLiteral("Data Inicial não pode estar em branco."), QStringLiteral("DataInicial")};
    if (!f.DataInicial.isNull() && f.DataFinal.isNull())
        return {QStringLiteral("Data Final não pode estar em branco."), QStringLiteral("DataFinal")};
    if (!f.DataInicial.isNull() && f.DataInicial > f.DataFinal)
        return {QStringLiteral("Data Inicial não pode ser maior que data final."), QStringLiteral("DataInicial")};
    return {};
}

TFiltroRecebimentoFiscal TRelatorioRecebimentoFiscalHandle::Filtro(const TFiltrosDigitados& f, bool analitico,
                                                                   const QString& ordem, const QList<int>& status)
{
    TFiltroRecebimentoFiscal filtro;
    filtro.Status = status;
    filtro.Ordem = ordem;
    filtro.NotaInicial = f.NotaInicial.trimmed();
    filtro.NotaFinal = f.NotaFinal.trimmed();
    if (analitico) {
        filtro.ProdutoInicial = f.ProdutoInicial.trimmed();
        filtro.ProdutoFinal = f.ProdutoFinal.trimmed();
    }
    filtro.FornecedorInicial = f.FornecedorInicial.trimmed().toInt();
    filtro.FornecedorFinal = f.FornecedorFinal.trimmed().toInt();
    filtro.DataInicial = f.DataInicial;
    filtro.DataFinal = f.DataFinal;
    return filtro;
}

void TRelatorioRecebimentoFiscalHandle::AbreRelatorio(TKxDataSet* query)
{
    query->DisableControls();
    try {
        query->Open();
    } catch (...) {
        query->EnableControls();
        throw;
    }
    query->EnableControls();
}

void TRelatorioRecebimentoFiscalHandle::OrdenaSintetico(TKxDataSet* query, const QString& ordem)
{
    if (ordem == QLatin1String("nota"))
        query->SetIndexFieldNames(QStringLiteral("NUMERO_NOTA;DATA_ENTRADA;FORNECEDOR"));
    else if (ordem == QLatin1String("fornecedor"))
        query->SetIndexFieldNames(QStringLiteral("FORNECEDOR;NUMERO_NOTA;DATA_ENTRADA"));
    else
        query->SetIndexFieldNames(QStringLiteral("DATA_ENTRADA;NUMERO_NOTA;FORNECEDOR"));
    query->First();
}

void TRelatorioRecebimentoFiscalHandle::OrdenaAnalitico(TKxDataSet* query, const QString& ordem)
{
    if (ordem == QLatin1String("nota"))
        query->SetIndexFieldNames(QStringLiteral("NUMERO_NOTA;FORNECEDOR;DATA_ENTRADA;PK_PRODUTO"));
    else if (ordem == QLatin1String("fornecedor"))
        query->SetIndexFieldNames(QStringLiteral("FORNECEDOR;NUMERO_NOTA;DATA_ENTRADA;PK_PRODUTO"));
    else if (ordem == QLatin1String("produto"))
        query->SetIndexFieldNames(QStringLiteral("PK_PRODUTO;NUMERO_NOTA;FORNECEDOR;DATA_ENTRADA"));
    else
        query->SetIndexFieldNames(QStringLiteral("DATA_ENTRADA;NUMERO_NOTA;FORNECEDOR;PK_PRODUTO"));

    TKxField* unitario = query->FieldByName(QStringLiteral("VALOR_UNITARIO"));
    TKxField* quantidade = query->FieldByName(QStringLiteral("QUANTIDADE"));
    TKxField* aliqIpi = query->FieldByName(QStringLiteral("ALIQIPI"));
    TKxField* aliqIcms = query->FieldByName(QStringLiteral("ALIQICIMS"));
    TKxField* total = query->FieldByName(QStringLiteral("VALOR_TOTAL_ITEM"));
    TKxField* ipi = query->FieldByName(QStringLiteral("VALOR_IPI"));
    TKxField* icms = query->FieldByName(QStringLiteral("VALOR_ICMS"));
    query->DisableControls();
    try {
        for (query->First(); !query->Eof(); query->Next()) {
            const double vu = unitario->AsFloat();
            const double qt = quantidade->AsFloat();
            query->Edit();
            total->SetAsFloat(vu * qt + aliqIpi->AsFloat() / 100.0 * vu * qt);
            ipi->SetAsFloat(aliqIpi->AsFloat() / 100.0 * vu);
            icms->SetAsFloat(aliqIcms->AsFloat() / 100.0 * vu);
            query->Post();
        }
    } catch (...) {
        query->EnableControls();
        throw;
    }
    query->EnableControls();
    query->First();
}
