#pragma once

#include "titulo.h"

#include "entidadecustom.h"
#include "kxvalues.h"

#include <QDate>
#include <QString>

// The entity base of a write-off of a receivable or payable title: its title,
// the amounts worked out of its row, its kind, the user's check and the
// wrapping of its field checks. The row's posting and cancelling stay with
// each side.
class TTituloBaixa : public TEntidadeCustom {
public:
    TTituloBaixa(const titulo::TLadoTitulo& lado, TEntidadeCustom* titulo) : m_lado(lado), m_titulo(titulo) {}

    TEntidadeCustom* Titulo() const { return m_titulo; }
    void SetTitulo(TEntidadeCustom* titulo) { m_titulo = titulo; }

    // The amounts of the current row; an empty column reads as zero with four places.
    titulo::TValoresBaixa Valores();
    TKxDecimal TotalAcrescimos();
    // The advance used counts as a deduction.
    TKxDecimal TotalDeducoes();
    TKxDecimal ValorLiquido();
    TKxDecimal ValorBruto();
    // 9 partial, 10 total, 26 by renegotiation: the write-off and the title's
    // open balance before it, both cut (not rounded) to cents.
    int TipoBaixa();
    // Raises when the user is not in WFCOOPERADOR.
    bool VerificaUsuario(qint64 usuario);

    // Inserts the write-off row of `lancamento` and posts it to the data set,
    // checked unless it says otherwise; refused checks cancel the row and
    // raise EBaixaRecusada. The posting against the title is the side's.
    void Lanca(const titulo::TLancamento& lancamento);

    // The day a card operator's money moves: its payment day from the
    // write-off's day (the next month's when that day has passed, the month's
    // last day when the month is shorter), plus the days to credit.
    static QDate DataOperadora(const QDate& data, int diaPagtoOperadora, int diasCredito);

protected:
    // The amounts of the title's loaded row; empty columns read as zero with four places.
    titulo::TValoresTitulo ValoresTitulo();
    // The side's checks, wrapped by ValidField in the write-off's refusal text.
    virtual void ValidaCampos(const QString& fieldName, bool allFields) = 0;
    void ValidField(const QString& fieldName, bool allFields) override;

    TEntidadeCustom* m_titulo;

private:
    const titulo::TLadoTitulo& m_lado;
};
