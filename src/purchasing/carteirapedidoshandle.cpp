#include "carteirapedidoshandle.h"

#include "kxdataset.h"
#include "kxfield.h"

void TCarteiraPedidosHandle::AbreCarteira(TKxDataSet* dados)
{
    dados->DisableControls();
    try {
        dados->Open();
    } catch (...) {
        dados->EnableControls();
        throw;
    }
    dados->EnableControls();
}

void TCarteiraPedidosHandle::CalculaSaldos(TKxDataSet* dados)
{
    TKxField* prevista = dados->FieldByName(QStringLiteral("QTD_PREV_ENTREGA"));
    TKxField* entregue = dados->FieldByName(QStringLiteral("QTD_ENTREGUE"));
    TKxField* saldo = dados->FieldByName(QStringLiteral("SALDO"));
    dados->DisableControls();
    try {
        for (dados->First(); !dados->Eof(); dados->Next()) {
            dados->Edit();
            saldo->SetAsFloat(prevista->AsFloat() - entregue->AsFloat());
            dados->Post();
        }
    } catch (...) {
        dados->EnableControls();
        throw;
    }
    dados->EnableControls();
    dados->First();
}

bool TCarteiraPedidosHandle::SomenteDigitos(const QString& texto)
{
    for (const QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

TFalhaCarteira TCarteiraPedidosHandle::Valida(const TOpcoesCarteira& o)
{
    const QString fornecedor = o.Fornecedor.trimmed();
    if (!o.TodosFornecedores && (fornecedor.isEmpty() || fornecedor == QLatin1String("0")))
        return {QStringLiteral("Clique em \"Todos os Fornecedores\" ou escolha um fornecedor para a consulta"),
                QStringLiteral("Fornecedor")};
    const QString ini = o.ProdutoInicial.trimmed();
    const QString fim = o.ProdutoFinal.trimmed();
    if (ini.isEmpty() && fim.isEmpty() && o.DataInicial.isNull() && o.DataFinal.isNull())
        return {QStringLiteral("Selecione o escopo de produtos e/ou de Datas"), QStringLiteral("ProdutoInicial")};
    if (ini.isEmpty() && !fim.isEmpty())
        return {QStringLiteral("Produto Inicial não pode estar em branco"), QStringLiteral("ProdutoInicial")};
    if (!ini.isEmpty() && fim.isEmpty())
        return {QStringLiteral("Produto Final não pode estar em branco"), QStringLiteral("ProdutoFinal")};
    if (!ini.isEmpty() && SomenteDigitos(ini) && SomenteDigitos(fim)) {
        // As whole numbers of any length: leading zeros dropped, then the
        // longer is the greater.
        auto semZeros = [](QString s) {
            while (s.size() > 1 && s.startsWith(QLatin1Char('0')))
                s.remove(0, 1);
            return s;
        };
        const QString a = semZeros(ini);
        const QString b = semZeros(fim);
        if (a.size() > b.size() || (a.size() == b.size() && a > b))
            return {QStringLiteral("Produto Inicial não pode ser maior que Produto Final"), QStringLiteral("ProdutoFinal")};
    }
    if (o.DataInicial.isNull() && !o.DataFinal.isNull())
        return {QStringLiteral("Data Inicial não pode estar em branco"), QStringLiteral("DataInicial")};
    if (!o.DataInicial.isNull() && o.DataFinal.isNull())
        return {QStringLiteral("Data Final não pode estar em branco"), QStringLiteral("DataFinal")};
    if (!o.DataInicial.isNull() && o.DataFinal < o.DataInicial)
        return {QStringLiteral("Data Inicial não pode ser maior que Data Final"), QStringLiteral("DataFinal")};
    return {};
}
