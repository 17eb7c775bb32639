#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QWidget;
class TCodificador;
class TKxDBEdit;
class TLabelDBComboBox;
class TLabelDBEdit;

// "Tabelas do Codificador": the origin, type, brand and item tables from which
// the code generator composes product codes. A new row takes the next code of
// the table chosen.
class TFrmTabelasCodificador : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    explicit TFrmTabelasCodificador(QWidget* parent = nullptr);
    ~TFrmTabelasCodificador() override;

    TCodificador* Codificador() const { return m_codificador; }

    QWidget* pnlDados;
    TKxDBEdit* id;
    TLabelDBComboBox* cbtabela;
    TLabelDBEdit* codigo;
    TLabelDBEdit* descricao;

    // The table chosen while inserting: the row takes that table's next code.
    void cbtabelaChange();
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;

protected:
    void FormCreate() override;
    void FormActivate() override;

private:
    void AtualizaPainel();

    TCodificador* m_codificador;
};
