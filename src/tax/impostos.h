#pragma once

#include "generic.h"
#include "kxvalues.h"

#include <QString>

#include <array>

// The taxes of one order or note item, one small in-memory object per tax. The
// item calculation loads the shared inputs through the list (TImpostos), sets
// each tax's own rates and modes, runs the list and copies the results out.
// Nothing here reads a document or the database: every value comes in and goes
// out through the fields. Amounts are exact decimals; rates are percentages.
// Rounding happens only where the tax rules round: "0.00" and money rounding,
// both by the session company's rounding method.
class TImpostoGeneric : public TGeneric {
public:
    explicit TImpostoGeneric(QObject* owner = nullptr);

    TKxDecimal Aliquota;            // rate, percent
    TKxDecimal Base;                // adjusted by each tax before its value is computed
    TKxDecimal Valor;
    TKxDecimal BaseOriginal;        // the merchandise value as loaded (see SetBase)
    TKxDecimal DespesasAcessorias;  // freight, insurance and other expenses of the item
    TKxDecimal EncargoFinanceiro;
    bool FreteNaBase = false;       // the accessory expenses enter the bases
    bool OptanteSimples = false;    // the issuer is under the Simples regime

    // "E" entry, "S" exit, "I" import; upper-cased. Anything else is refused
    // with a business message; the current kind again changes nothing.
    void SetTipoMovimento(const QString& tipo);
    const QString& GetTipoMovimento() const { return m_tipoMovimento; }
    bool IsEntrada() const { return m_tipoMovimento == QLatin1String("E"); }
    bool IsSaida() const { return m_tipoMovimento == QLatin1String("S"); }
    bool IsImportacao() const { return m_tipoMovimento == QLatin1String("I"); }

    // Sets the base and the original base together.
    void SetBase(const TKxDecimal& value);

    // Valor := money rounding of the rate times the base.
    virtual void CalculaValor();
    // The base to show: rounded to cents while there is a value, else 0.
    virtual TKxDecimal GetBase() const;
    // The rate as a fraction.
    virtual TKxDecimal GetAliquota() const;
    // Each tax adjusts its base first and then runs this (the value).
    virtual void Calcula();
    // Back to the values of a new tax, so one list serves item after item: a
    // field added to a tax is cleared in its class's Reinicia too.
    virtual void Reinicia();

private:
    QString m_tipoMovimento;
};

// A tax of a product item: adds the item quantity. Every tax derives from it.
class TImpostoProduto : public TImpostoGeneric {
public:
    using TImpostoGeneric::TImpostoGeneric;

    TKxDecimal Quantidade;

    void Reinicia() override;
};

class TImpostoICMS final : public TImpostoProduto {
public:
    using TImpostoProduto::TImpostoProduto;

    // 0 taxed, 1 other, 2 exempt, 3 substitution charged, 4 relief (desonerated)
    int Modo = 0;
    TKxDecimal AliqSubstituicao;    // destination's internal rate for substitution
    TKxDecimal PercReducao;         // base reduction, percent
    TKxDecimal ValorReducao;
    TKxDecimal ValorOutros;
    TKxDecimal ValorIsento;
    TKxDecimal ValorDesonerado;     // relieved ICMS (mode 4)
    TKxDecimal Desconto;            // item discount taken out of the base
    TKxDecimal ValorIpi;            // set by the list before ICMS runs
    bool Consumo = false;           // item for use and consumption
    bool IpiNaBase = false;
    bool BaseEmDobro = false;
    TKxDecimal PercBeneficiamento;  // share of the value subject to ICMS in processing, percent (0 = all)
    TKxDecimal BaseOpPropria;
    TKxDecimal ValorOpPropria;
    TKxDecimal AliqDiferimento;
    TKxDecimal ValorDiferido;
    QString Cst;                    // origin digit and two digits, or the CSOSN under Simples
    bool AplicaPartilha = false;    // the interstate sharing applies

    void CalculaValor() override;
    TKxDecimal GetBase() const override;
    TKxDecimal GetAliquota() const override;
    void Calcula() override;
    void Reinicia() override;

private:
    // Under Simples only CSOSN 900 carries ICMS of its own.
    bool SimplesSemIcms() const;
};

class TImpostoIPI final : public TImpostoProduto {
public:
    using TImpostoProduto::TImpostoProduto;

    int Modo = 0;                   // 0 none or per unit, 1 taxed, 2 other, 3 exempt
    TKxDecimal IpiPorUnidade;       // fixed amount per unit; 0 = by rate
    bool IpiEncargo = false;        // the financial charge enters the base
    TKxDecimal Desconto;
    TKxDecimal ValorOutros;
    TKxDecimal ValorIsento;
    TKxDecimal ValorIpiFrete;       // IPI on the accessory expenses

    void Calcula() override;
    void Reinicia() override;
};

class TImpostoINSS final : public TImpostoProduto {
public:
    using TImpostoProduto::TImpostoProduto;

    TKxDecimal PercReducao;
    TKxDecimal ValorReducao;

    void Calcula() override;
    void Reinicia() override;
};

class TImpostoIRRF final : public TImpostoProduto {
public:
    using TImpostoProduto::TImpostoProduto;

    TKxDecimal Desconto;

    void Calcula() override;
    void Reinicia() override;
};

class TImpostoCSLL final : public TImpostoProduto {
public:
    using TImpostoProduto::TImpostoProduto;

    TKxDecimal Desconto;

    void Calcula() override;
    void Reinicia() override;
};

// PIS and COFINS share their rule. On an entry, a company whose activity is
// industry (fk_atividadeEmpresa 2) takes the IPI into the base.
class TImpostoPisCofins : public TImpostoProduto {
public:
    using TImpostoProduto::TImpostoProduto;

    TKxDecimal Desconto;
    TKxDecimal ValorIpi;
    bool DeduzIcms = false;
    TKxDecimal ValorIcms;
    // fk_atividadeEmpresa of the company the user works in; -1 until given, in
    // which case it is read from the session company when first needed.
    int AtividadeEmpresa = -1;

    void Calcula() override;
    void Reinicia() override;
};

class TImpostoPIS final : public TImpostoPisCofins {
public:
    using TImpostoPisCofins::TImpostoPisCofins;
};

class TImpostoCOFINS final : public TImpostoPisCofins {
public:
    using TImpostoPisCofins::TImpostoPisCofins;
};

class TImpostoISS final : public TImpostoProduto {
public:
    using TImpostoProduto::TImpostoProduto;

    bool Retido = false;            // withheld by the taker
    TKxDecimal Desconto;
    TKxDecimal Deducao;             // deduction of the ISS base

    void Calcula() override;
    void Reinicia() override;
};

class TImpostoII final : public TImpostoProduto {
public:
    using TImpostoProduto::TImpostoProduto;

    void Calcula() override;
};

// The tax list of an item: one child per tax, in a fixed order, found by name
// without regard to case ("ICMS", "IPI", "INSS", "IRRF", "ISS", "PIS", "COFINS",
// "CSLL", "II"). Each setter of a shared input stores it and loads every tax
// again (AtualizaImpostos), which resets their bases: set the shared inputs
// first and each tax's own fields afterwards.
class TImpostos final : public TGeneric {
public:
    explicit TImpostos(QObject* owner = nullptr);

    TImpostoICMS* GetICMS() const { return m_icms; }
    TImpostoIPI* GetIPI() const { return m_ipi; }
    TImpostoINSS* GetINSS() const { return m_inss; }
    TImpostoIRRF* GetIRRF() const { return m_irrf; }
    TImpostoISS* GetISS() const { return m_iss; }
    TImpostoPIS* GetPIS() const { return m_pis; }
    TImpostoCOFINS* GetCOFINS() const { return m_cofins; }
    TImpostoCSLL* GetCSLL() const { return m_csll; }
    TImpostoII* GetII() const { return m_ii; }

    void SetTipoMovimento(const QString& tipo);
    void SetValorMercadoria(const TKxDecimal& valor);
    void SetQuantidade(const TKxDecimal& quantidade);
    void SetDespesasAcessorias(const TKxDecimal& valor);
    void SetEncargoFinanceiro(const TKxDecimal& valor);
    void SetFreteNaBase(bool value);
    void SetOptanteSimples(bool value);

    const QString& GetTipoMovimento() const { return m_tipoMovimento; }
    const TKxDecimal& GetValorMercadoria() const { return m_valorMercadoria; }
    const TKxDecimal& GetQuantidade() const { return m_quantidade; }
    const TKxDecimal& GetDespesasAcessorias() const { return m_despesasAcessorias; }
    const TKxDecimal& GetEncargoFinanceiro() const { return m_encargoFinanceiro; }
    bool GetFreteNaBase() const { return m_freteNaBase; }
    bool GetOptanteSimples() const { return m_optanteSimples; }

    // The company's activity for PIS and COFINS, so that a caller computing many
    // items reads it once; without it each list reads the session company.
    void SetAtividadeEmpresa(int atividade);

    // Copies the shared inputs into every tax.
    void AtualizaImpostos();
    // Every tax and shared input back to a new list's values: the items of
    // one document are computed on one list instead of a new one each.
    void Reinicia();
    // IPI first (ICMS, PIS and COFINS take its value), then ICMS (PIS and COFINS
    // may deduct it), INSS, PIS, COFINS, CSLL, IRRF, ISS and II.
    void Calcula();

private:
    TImpostoICMS* m_icms = nullptr;
    TImpostoIPI* m_ipi = nullptr;
    TImpostoINSS* m_inss = nullptr;
    TImpostoIRRF* m_irrf = nullptr;
    TImpostoISS* m_iss = nullptr;
    TImpostoPIS* m_pis = nullptr;
    TImpostoCOFINS* m_cofins = nullptr;
    TImpostoCSLL* m_csll = nullptr;
    TImpostoII* m_ii = nullptr;
    std::array<TImpostoProduto*, 9> m_todos{};

    QString m_tipoMovimento;
    TKxDecimal m_valorMercadoria;
    TKxDecimal m_quantidade;
    TKxDecimal m_despesasAcessorias;
    TKxDecimal m_encargoFinanceiro;
    bool m_freteNaBase = false;
    bool m_optanteSimples = false;
};

// fk_atividadeEmpresa of the session company (in memory; 0 when none is loaded).
int AtividadeEmpresaSessao();
