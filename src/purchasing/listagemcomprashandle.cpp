/*
 * Checks the purchase listing's typed filters, turns them into the filter the query takes, and
 * opens and orders the resulting data set. ValidaFiltros runs its checks in a fixed order and
 * answers the first failure with the field to focus. Filtro then reads the same texts again, so it
 * relies on that check having passed. AbreListagem opens the data set with its controls off, and
 * OrdenaListagem, only once the set is active, applies the client-side index that CamposOrdem
 * names for the grouping.
 */
#include "listagemcomprashandle.h"

#include "kxdataset.h"
#include "kxwaitsink.h"

namespace {

// Trims before parsing, so " 42 " gives 42; a blank text, one with other characters such as "12a",
// or one beyond the qint64 range gives nullopt.
std::optional<qint64> Inteiro(const QString& texto)
{
    bool ok = false;
    const qint64 valor = texto.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(valor) : std::nullopt;
}

// Supplier and group keys: "0" stands for none.
QString Chave(const QString& texto)
{
    const QString t = texto.trimmed();
    // Only the exact trimmed text "0" becomes empty; every other text, a blank one included, comes
    // back trimmed.
    return t == QLatin1String("0") ? QString() : t;
}

// Inicial and Final are the names shown in messages and are read as UTF-8, since some carry
// accents; CampoInicial and CampoFinal are the field names to focus, read as Latin-1.
struct TFaixa {
    const char* Inicial;
    const char* Final;
    const char* CampoInicial;
    const char* CampoFinal;
};

// Blank start or end of a pair; empty when both or neither are given.
TFalhaListagem Par(bool temInicial, bool temFinal, const TFaixa& f)
{
    // Only one side given: the message names the blank side and focuses it, so a blank start with
    // an end of "10" answers "… Inicial não pode estar em branco" on the start field.
    if (!temInicial && temFinal)
        return {QString::fromUtf8(f.Inicial) + QStringLiteral(" não pode estar em branco"),
                QString::fromLatin1(f.CampoInicial)};
    if (temInicial && !temFinal)
        return {QString::fromUtf8(f.Final) + QStringLiteral(" não pode estar em branco"),
                QString::fromLatin1(f.CampoFinal)};
    return {};
}

// A pair of whole numbers: each must be one, the last not below the first.
TFalhaListagem ParInteiro(const QString& ini, const QString& fim, const TFaixa& f, const QString& maior,
                          const char* campoMaior)
{
    TFalhaListagem falha = Par(!ini.isEmpty(), !fim.isEmpty(), f);
    // A pair that passed Par is complete, so an empty start here means both sides are empty and
    // there is nothing to parse.
    if (falha.Falhou() || ini.isEmpty())
        return falha;
    const std::optional<qint64> a = Inteiro(ini);
    if (!a)
        return {QString::fromUtf8(f.Inicial) + QStringLiteral(" deve ser um número inteiro"),
                QString::fromLatin1(f.CampoInicial)};
    const std::optional<qint64> b = Inteiro(fim);
    if (!b)
        return {QString::fromUtf8(f.Final) + QStringLiteral(" deve ser um número inteiro"),
                QString::fromLatin1(f.CampoFinal)};
    // Compared as numbers, so a start of "9" and an end of "10" pass, though as text "10" sorts
    // first; the caller chooses the message and the field to focus.
    if (*b < *a)
        return {maior, QString::fromLatin1(campoMaior)};
    return {};
}

TFalhaListagem ParDatas(const QDate& ini, const QDate& fim, const TFaixa& f, const QString& maior)
{
    TFalhaListagem falha = Par(!ini.isNull(), !fim.isNull(), f);
    // Par has passed, so a set start means a set end too; an inverted range focuses the start
    // field.
    if (!falha.Falhou() && !ini.isNull() && fim < ini)
        return {maior, QString::fromLatin1(f.CampoInicial)};
    return falha;
}

} // namespace

QString TListagemComprasHandle::Estado(bool todos, bool pendentes, bool finalizados)
{
    if (todos || (pendentes && finalizados))
        return QStringLiteral("todos");
    if (pendentes)
        return QStringLiteral("pendentes");
    if (finalizados)
        return QStringLiteral("finalizados");
    return {};
}

TFalhaListagem TListagemComprasHandle::ValidaFiltros(const TFiltrosListagemDigitados& f, bool somenteFinalizados)
{
    const QString prodIni = f.ProdutoInicial.trimmed();
    const QString prodFim = f.ProdutoFinal.trimmed();
    const QString fornIni = Chave(f.FornecedorInicial);
    const QString fornFim = Chave(f.FornecedorFinal);
    const QString pedIni = f.PedidoInicial.trimmed();
    const QString pedFim = f.PedidoFinal.trimmed();
    const QString grpIni = Chave(f.GrupoInicial);
    const QString grpFim = Chave(f.GrupoFinal);
    // When only finalized orders are listed, the delivery dates count as not typed, so they
    // neither satisfy the at-least-one rule below nor get checked.
    const QDate entIni = somenteFinalizados ? QDate() : f.EntregaInicial;
    const QDate entFim = somenteFinalizados ? QDate() : f.EntregaFinal;

    if (f.DataInicial.isNull() && f.DataFinal.isNull() && prodIni.isEmpty() && prodFim.isEmpty() &&
        fornIni.isEmpty() && fornFim.isEmpty() && pedIni.isEmpty() && pedFim.isEmpty() && grpIni.isEmpty() &&
        grpFim.isEmpty() && entIni.isNull() && entFim.isNull())
        return {QStringLiteral("Selecione ao menos um filtro"), QStringLiteral("ProdutoInicial")};

    TFalhaListagem falha =
        Par(!prodIni.isEmpty(), !prodFim.isEmpty(), {"Produto Inicial", "Produto Final", "ProdutoInicial", "ProdutoFinal"});
    if (falha.Falhou())
        return falha;
    // Product codes compare as text: a start of "A9" with an end of "A10" fails, because '1' sorts
    // before '9'.
    if (!prodIni.isEmpty() && prodFim < prodIni)
        return {QStringLiteral("Produto Inicial não pode ser maior que produto final"), QStringLiteral("ProdutoInicial")};

    falha = ParInteiro(fornIni, fornFim, {"Fornecedor Inicial", "Fornecedor Final", "FornecedorInicial", "FornecedorFinal"},
                       QStringLiteral("Fornecedor Inicial não pode ser maior que fornecedor final"), "FornecedorInicial");
    if (falha.Falhou())
        return falha;

    falha = ParDatas(f.DataInicial, f.DataFinal, {"Data Inicial", "Data Final", "DataInicial", "DataFinal"},
                     QStringLiteral("Data Inicial não pode ser maior que Data Final"));
    if (falha.Falhou())
        return falha;

    // Unlike the other ranges, an inverted order range focuses the end field.
    falha = ParInteiro(pedIni, pedFim, {"Pedido Inicial", "Pedido Final", "PedidoInicial", "PedidoFinal"},
                       QStringLiteral("Pedido Inicial não pode ser maior que Pedido Final"), "PedidoFinal");
    if (falha.Falhou())
        return falha;

    // Group keys are whole numbers, compared as such.
    falha = ParInteiro(grpIni, grpFim, {"Grupo Inicial", "Grupo Final", "GrupoInicial", "GrupoFinal"},
                       QStringLiteral("Grupo Inicial não pode ser maior que grupo final"), "GrupoInicial");
    if (falha.Falhou())
        return falha;

    falha = ParDatas(entIni, entFim,
                     {"Data de Programação de Entrega Inicial", "Data de Programação de Entrega Final", "EntregaInicial",
                      "EntregaFinal"},
                     QStringLiteral("Data de Programação de Entrega Inicial não pode ser maior que Data de "
                                    "Programação de Entrega Final"));
    if (falha.Falhou())
        return falha;

    // Checked last, once every range is known to be complete, so testing only the start fields
    // shows both filters in use.
    if (!grpIni.isEmpty() && !prodIni.isEmpty())
        return {QStringLiteral("Não é permitido fazer filtro de Produtos e Grupos ao mesmo tempo"),
                QStringLiteral("ProdutoInicial")};
    return {};
}

TFiltroListagemCompras TListagemComprasHandle::Filtro(const TFiltrosListagemDigitados& f, const QString& agrupamento,
                                                      const QString& estado)
{
    TFiltroListagemCompras filtro;
    filtro.Agrupamento = agrupamento;
    filtro.Estado = estado;
    filtro.ProdutoInicial = f.ProdutoInicial.trimmed();
    filtro.ProdutoFinal = f.ProdutoFinal.trimmed();
    // A blank or "0" key gives an empty text, and toInt turns it into 0, the value
    // TFiltroListagemCompras reads as no filter.
    filtro.FornecedorInicial = Chave(f.FornecedorInicial).toInt();
    filtro.FornecedorFinal = Chave(f.FornecedorFinal).toInt();
    filtro.DataInicial = f.DataInicial;
    filtro.DataFinal = f.DataFinal;
    // Order numbers are set only when a start was typed; after a passed check both texts parse, so
    // both optionals hold values.
    if (!f.PedidoInicial.trimmed().isEmpty()) {
        filtro.PedidoInicial = Inteiro(f.PedidoInicial);
        filtro.PedidoFinal = Inteiro(f.PedidoFinal);
    }
    filtro.GrupoInicial = Chave(f.GrupoInicial).toInt();
    filtro.GrupoFinal = Chave(f.GrupoFinal).toInt();
    // Mirrors ValidaFiltros with somenteFinalizados: delivery dates stay null when only fully
    // served orders are listed.
    if (estado != QLatin1String("finalizados")) {
        filtro.EntregaInicial = f.EntregaInicial;
        filtro.EntregaFinal = f.EntregaFinal;
    }
    return filtro;
}

void TListagemComprasHandle::AbreListagem(TKxDataSet* dados)
{
    if (!dados)
        return;
    TKxWaitGuard espera(QStringLiteral("Abrindo..."));
    dados->DisableControls();
    // Controls are turned back on before the exception goes on, so every DisableControls is
    // matched even when Open throws.
    try {
        dados->Open();
    } catch (...) {
        dados->EnableControls();
        throw;
    }
    dados->EnableControls();
    dados->First();
}

QString TListagemComprasHandle::CamposOrdem(const QString& agrupamento)
{
    // The grouping's column comes first and the others break ties; any word not listed, "data"
    // included, falls to the date order below.
    if (agrupamento == QLatin1String("pedido"))
        return QStringLiteral("NUMERO,FORNECEDOR,DATA_DOCUMENTO,PK_PRODUTO,DATA_PREV_ENTREGA");
    if (agrupamento == QLatin1String("fornecedor"))
        return QStringLiteral("FORNECEDOR,NUMERO,DATA_DOCUMENTO,PK_PRODUTO,DATA_PREV_ENTREGA");
    if (agrupamento == QLatin1String("produto"))
        return QStringLiteral("PK_PRODUTO,FORNECEDOR,NUMERO,DATA_DOCUMENTO,DATA_PREV_ENTREGA");
    if (agrupamento == QLatin1String("grupo"))
        return QStringLiteral("GRUPO_PRODUTO,PK_PRODUTO,FORNECEDOR,NUMERO,DATA_DOCUMENTO,DATA_PREV_ENTREGA");
    return QStringLiteral("DATA_DOCUMENTO,NUMERO,FORNECEDOR,PK_PRODUTO,DATA_PREV_ENTREGA");
}

void TListagemComprasHandle::OrdenaListagem(TKxDataSet* dados, const QString& agrupamento)
{
    // An absent or closed data set is left alone, so a call before AbreListagem does nothing.
    if (!dados || !dados->Active())
        return;
    TKxWaitGuard espera(QStringLiteral("Processando..."), dados->RecordCount());
    dados->SetIndexFields(CamposOrdem(agrupamento));
    dados->First();
}
