#pragma once

#include <QDate>
#include <QString>

class TKxDataSet;

// The processes of the finance preference register that reach the database
// beyond the preference's own rows: the company's link to a preference, the
// overlap test of the tax schedules, and the copy of another preference.
// Every value reaches SQL as a bound parameter.
class TFinPreferenciaHandle final {
public:
    TFinPreferenciaHandle() = delete;

    enum class TVinculo {
        Nenhum,  // the company points to no preference (null or 0)
        Outra,   // to another preference
        Mesma,   // already to this one
    };
    struct TEmpresaVinculo {
        TVinculo Vinculo = TVinculo::Nenhum;
        QString NomeEmpresa;
    };

    // Where the company's preference link stands against `preferencia`.
    static TEmpresaVinculo VinculoEmpresa(int empresa, int preferencia);
    // The question to ask after a save; empty when the company already points to it.
    static QString PerguntaVinculo(const TEmpresaVinculo& vinculo);
    // Points the company to the preference, inside the caller's transaction.
    static void VinculaEmpresa(int empresa, int preferencia);

    // Whether a stored schedule row of the table, other than `item`, shares a
    // day with the interval `diaInicial`..`diaFinal` of month `mes` and is
    // paid in the month of `pagamento` of the year of `hoje`.
    static bool PeriodoSobreposto(int impostoConfig, int item, int diaInicial, int diaFinal, int mes,
                                  const QDate& pagamento, const QDate& hoje);

    // A refusal of a check: the column to focus and the message; no message when it passes.
    struct TRecusa {
        QString Campo;
        QString Mensagem;
        bool Aceita() const { return Mensagem.isEmpty(); }
    };
    // The checks of the current tax row of a preference, in order.
    static TRecusa ValidaImposto(TKxDataSet* imposto);
    // The checks of a schedule table and its current row before the table is
    // saved (`hoje` gives the year of the interval).
    static TRecusa ValidaConfiguracao(TKxDataSet* config, TKxDataSet* item, const QDate& hoje);
    // The checks of a schedule row, then the overlap test against the stored rows.
    static TRecusa ValidaAgendamento(TKxDataSet* item, const QDate& hoje);

    // "PREFERENCIA FINANCEIRA " and the company's next sequence in three digits.
    static QString DescricaoImportada(int empresa);

    // The list of every company's preferences to copy from.
    static QString SqlOrigensImportacao();

    // Fills the preference being inserted in `preferencia` (appending one
    // when it is browsing) and its tax rows in `impostos` from the
    // preference `origem`, and saves both in one transaction. Bank accounts
    // are copied only from a preference of the company `empresa`; the tax
    // rows' schedule table, adjustment and appropriation are not copied.
    // Refuses an existing preference being edited; on failure nothing is
    // written and the error is raised with the import's message.
    static void Importa(int origem, TKxDataSet* preferencia, TKxDataSet* impostos, int empresa);
};
