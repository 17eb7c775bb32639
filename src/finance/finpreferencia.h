#pragma once

#include "entidadecustom.h"
#include "sqlcomando.h"

#include <QDate>
#include <QString>

// The finance preference of a company (FINPREFERENCIA, reached through
// ALLEMPRESAS.FK_FINPREFERENCIA): the defaults of new titles and movements,
// the rules of the finance module, and the due-date arithmetic of titles and
// of withheld-tax titles. Callers make one, call what they need and free it;
// the session company's preference is read again on every call, and only
// CarregaPreferencia keeps values in the object. A date that cannot be
// computed comes back null.
class TfinPreferencia : public TEntidadeCustom {
public:
    // Loads the company's preference (0 = the session company) for "CP"
    // (payables), "CR" (receivables) or "CC" (a bank movement, whose kind is
    // read from the validation data set's TipoMovto) and answers its key, 0
    // when the company has none. A title being inserted in the validation
    // data set receives the preference's defaults.
    int CarregaPreferencia(const QString& tipo, int empresa = 0);

    int PkPreferencia() const { return m_pkPreferencia; }
    int ApropFinanPadrao() const { return m_apropFinanPadrao; }
    int ContaCorrenteCPag() const { return m_contaCorrenteCPag; }
    int ContaCorrenteCRec() const { return m_contaCorrenteCRec; }
    bool ChequePrevisaoPagto() const { return m_chequePrevisaoPagto; }
    bool ChequeCopiaInfoComple() const { return m_chequeCopiaInfoComple; }
    QString TipoCobranca() const { return m_tipoCobranca; }

    // The party's collection instruction, else the session company's, else 0.
    static int GetInstrucaoCobranca(qint64 cliFor);
    // Flags of the session company's preference; false without one.
    static bool UsaDistribuicaoLucros();
    static bool ExigeCentroCusto();
    // True when due dates falling on a day off are postponed, false when brought forward.
    static bool ProrrogaVencimento();
    static bool ConsideraAplicacoes();
    // The date moved off holidays and weekends, forward when `prorroga`.
    static QDate AjustaDataUtil(bool prorroga, int municipio, const QDate& data);
    static int GetMunicipioCliFor(qint64 cliFor);
    // The supplier registered for the tax in the loaded preference, 0 when none.
    int GetFornecedorImposto(int imposto);
    // The due date of a withheld-tax title by the loaded preference's rule for
    // the tax; null when the tax has no rule. Refuses rules that cannot be met.
    QDate CalculaVencimentoImposto(int imposto, const QDate& emissaoNota, const QDate& vencimentoTitulo);
    // The date shifted as the tax's rule says ("P", "A", or "O" as the
    // preference says); null when the tax has no shifting rule.
    static QDate AjustaVencimentoImposto(int imposto, const QDate& data);
    // The date moved back over Saturdays and Sundays.
    static QDate DiaUtilAnterior(const QDate& data);
    // The fourteen discount and addition appropriations of a preference with
    // their description, operational flag and group code (of the plan's
    // groups when a plan above 0 is given).
    static TSqlComando SqlApropriacoesPreferencia(qint64 preferencia, qint64 plano);
    static TSqlComando SqlSelLancBaixaRetCNAB(qint64 preferencia);

    // Due date of instalment `parcela` (from 1) of a title: periods of the
    // periodicity code ("S" week, "Q" fortnight, "B" two months, "T" three,
    // "6" six, "A" a year, any other a month) after the base date; with a
    // party, shifted off days off when asked and, for receivables ("R"),
    // moved by the days its collection instruction takes to credit.
    static QDate CalculaVencimento(int parcela, qint64 cliFor, const QDate& base, bool ajustaFeriado,
                                   const QString& periodicidade, const QString& tipo);
    // True when the session company's preference reconciles returns of that
    // kind: "CNAB" or "PAGFOR"; any other kind answers false.
    static bool ConciliaRetorno(const QString& tipo);

protected:
    void DefineEntity() override;
    void ValidField(const QString& fieldName, bool allFields) override;

private:
    int m_pkPreferencia = 0;
    int m_apropFinanPadrao = 0;
    int m_contaCorrenteCPag = 0;
    int m_contaCorrenteCRec = 0;
    bool m_chequePrevisaoPagto = false;
    bool m_chequeCopiaInfoComple = false;
    QString m_tipoCobranca;
};
