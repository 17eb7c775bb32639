#pragma once

#include "kxvalues.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <array>
#include <optional>

class TKxConnection;

// What one item's commission came to.
struct TComissaoItemCalc {
    TKxDecimal PercBase;
    TKxDecimal PercComissao;  // the percentage used
    TKxDecimal VlrProduto;
    TKxDecimal VlrBase;
    TKxDecimal VlrComissao;
};

// The commission of the items of one order or note for one salesman: the
// percentage of each item by the priority of the company's commission rules,
// the base (the item's gross value less the deductions the preferences switch
// on, times the base percentage), the commission, and running totals over the
// items computed. Set up once per salesman (preferences, client, condition,
// state, base percentage, salesman), then Calcula per item. Each rule's
// look-up is one statement kept prepared on the connection, so a note of many
// items prepares it once. Base, commission and average are rounded to two
// decimals with halves going to the even neighbour.
class TCalculoComissao final {
public:
    // Rule codes of the priority order.
    enum TRegra : int {
        RegraVendedor = 1,
        RegraProduto = 2,
        RegraCliente = 3,
        RegraProdutoUF = 4,
        RegraProdutoVendedor = 5,
        RegraCondPagto = 6,
    };
    static constexpr int kSlots = 6;

    explicit TCalculoComissao(TKxConnection* connection = nullptr);

    // Each setter does nothing when the value is the one held; otherwise it
    // stores it and the totals start again.
    void SetPreferencia(qint64 chave);
    void SetCliente(qint64 chave);
    void SetCondPagto(qint64 chave);
    void SetUF(const QString& uf);
    void SetPercBase(const TKxDecimal& valor);
    void SetVendedor(qint64 chave);

    // The product's percentage by the priority order; regra gets the code of
    // the rule that gave a positive one (untouched when none did).
    TKxDecimal GetPercComissao(const QString& produto, int& regra);
    // One item, added to the totals. percInformado of exactly -1 is resolved
    // by the rules (setting regra); any other is used as it stands.
    void Calcula(const QString& produto, int& regra, const TKxDecimal& vlrICMS, const TKxDecimal& vlrIPI,
                 const TKxDecimal& vlrISS, const TKxDecimal& vlrIR, const TKxDecimal& vlrINSS,
                 const TKxDecimal& encFinan, const TKxDecimal& descontoUnit, const TKxDecimal& vlrProduto,
                 const TKxDecimal& percInformado, TComissaoItemCalc& resultado);
    void ZeraTotais();

    TKxDecimal UltimoPercBase() const { return m_ultimoPercBase; }
    TKxDecimal PercMedio() const { return m_percMedio; }
    TKxDecimal TotalProdutos() const { return m_totalProdutos; }
    TKxDecimal TotalBase() const { return m_totalBase; }
    TKxDecimal TotalComissao() const { return m_totalComissao; }
    TKxDecimal PercVendedor() const { return m_percVendedor; }
    TKxDecimal PercCliente() const { return m_percCliente; }
    qint64 ComissaoCondPagto() const { return m_comissaoCondPagto; }
    const std::array<int, kSlots>& Prioridades() const { return m_prioridades; }
    // "1" or "0" per deduction: ICMS, IPI, IR, ISS, INSS, financial charge, discount.
    QString Deducoes() const;

    // Two decimals (or `casas`), a half going to the even neighbour: 0,125
    // gives 0,12 and 0,135 gives 0,14.
    static TKxDecimal ArredondaPar(const TKxDecimal& valor, int casas = 2);

private:
    // First row of a kept statement run with the values, in the connection's
    // transaction (or a short read-only one).
    std::optional<QVector<QVariant>> PrimeiraLinha(const QString& sql, const QVariantList& valores);
    QVector<QVector<QVariant>> Linhas(const QString& sql, const QVariantList& valores);
    TKxDecimal PercCondPagto();

    TKxConnection* m_connection;
    qint64 m_vendedor = 0;
    qint64 m_cliente = 0;
    qint64 m_condPagto = 0;
    qint64 m_preferencia = 0;
    QString m_uf;
    TKxDecimal m_percBase;
    TKxDecimal m_ultimoPercBase;
    TKxDecimal m_percMedio;
    TKxDecimal m_totalProdutos;
    TKxDecimal m_totalBase;
    TKxDecimal m_totalComissao;
    TKxDecimal m_percVendedor;
    qint64 m_comissaoCondPagto = 0;
    TKxDecimal m_percCliente;
    // The condition percentage read for (table, condition), kept until either changes.
    std::optional<TKxDecimal> m_percCondPagto;
    std::array<bool, 7> m_deduz{};
    std::array<int, kSlots> m_prioridades{};
};
