#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QGroupBox;
class QWidget;
class TCartaCorrecao;
class TFraCartaCorrecaoItem;
class TKxDBEdit;
class TKxEdit;
class TKxLocateCode;
class TLookUpForm;

// "Carta Correção": the paper correction letters of the outgoing notes
// ("SAIDA" posted by the menu action) or of the incoming notes (any other).
// A note chosen in the search belongs to the letter being inserted or edited
// only: a letter opened again keeps its own note until another is chosen.
class TFrmCartaCorrecaoN final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmCartaCorrecaoN(QWidget* parent = nullptr);
    ~TFrmCartaCorrecaoN() override;

    TCartaCorrecao* Carta() const { return m_carta; }
    bool Saida() const { return m_saida; }

    QWidget* tbscarta;
    QGroupBox* grbedit;
    TKxDBEdit* PK_CartaCorrecao;
    TKxDBEdit* DATA;
    TKxLocateCode* FK_Nota;
    TLookUpForm* lkup;
    TKxEdit* kxCliFor;
    QWidget* pnledit;
    TFraCartaCorrecaoItem* fraItens = nullptr;

    void PopMessage(const TMsgObject& object, const TParamsArray& params) override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    // The note chosen in the search (key in lkup->ValorSelecionado).
    void lkupAfterExecute();

protected:
    void FormCreate() override;
    void FormActivate() override;

private:
    void ConfiguraPesquisas();
    void MostraCliFor();
    void DSStateChange();

    TCartaCorrecao* m_carta;
    bool m_saida = true;
    // The note chosen for the letter now being inserted or edited; 0 when none.
    qint64 m_notaEscolhida = 0;
};
