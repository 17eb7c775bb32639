#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QWidget;
class TKxDBEdit;
class TKxLocateCode;
class TLabelDBEdit;
class TLicencaQuimica;

// "Licença Quimica": the chemical-product licences of the parties. From the
// menu it lists every licence; opened for one party (the client/supplier
// screen sets the party on the opening action's "CliFor" property, or calls
// SetCliFor) it lists that party's only and new licences belong to it.
class TFrmLicencaQuimica : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    // The action property that carries the party (a TCliForGeneric).
    static const char* const PropriedadeCliFor;

    explicit TFrmLicencaQuimica(QWidget* parent = nullptr);
    ~TFrmLicencaQuimica() override;

    TLicencaQuimica* Licenca() const { return m_licenca; }
    // The party the screen works for; 0 for all.
    qint64 CliFor() const { return m_cliFor; }
    void SetCliFor(qint64 cliFor) { m_cliFor = cliFor; }

    QWidget* pnlDados;
    TKxDBEdit* edtCodigo;
    TLabelDBEdit* edtNumLic;
    TLabelDBEdit* edtOrgao;
    TLabelDBEdit* edtValidade;
    TKxLocateCode* lcCliFor;

    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void AtualizaPainel();
    void MontaPesquisa();

    TLicencaQuimica* m_licenca;
    qint64 m_cliFor = 0;
};
