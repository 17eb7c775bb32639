#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QWidget;
class TKxDBEdit;
class TQuadrohorario;

// "Quadro de horário": the working-hour tables of hour-sold contracts, with
// the normal time, the weekend surcharge, three extra-time bands and the
// minimum times.
class TFrmQuadroHorario : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmQuadroHorario(QWidget* parent = nullptr);
    ~TFrmQuadroHorario() override;

    TQuadrohorario* Quadro() const { return m_quadro; }
    // The search of the tables, returning "ID".
    static QString SQLPesquisa();

    QWidget* pnlDados;
    TKxDBEdit* pk_QuadroHorario;
    TKxDBEdit* descricao;

protected:
    void FormCreate() override;
    void FormActivate() override;

private:
    void AtualizaPainel();

    TQuadrohorario* m_quadro;
    bool m_pesquisou = false;
};
