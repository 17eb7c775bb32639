#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

#include <QString>

class QWidget;
class TKxLocateCode;
class TMacroOperFisicaEmpresa;

// The physical operation each company uses for one fiscal formula instead of
// the formula's own. Opened by the formula screen for the formula on display:
// every row listed or written here is the session company's, for that formula.
class TfrmMacroOperFisicaEmpresa : public TfrmPadraoBusiness {
    Q_OBJECT
    Q_PROPERTY(QString formula READ Formula WRITE SetFormula)
public:
    explicit TfrmMacroOperFisicaEmpresa(QWidget* parent = nullptr);
    ~TfrmMacroOperFisicaEmpresa() override;

    // Creates the dialog for the formula, shows it modally and frees it.
    static void Executa(const QString& formula);

    QString Formula() const { return m_formula; }
    void SetFormula(const QString& formula);
    TMacroOperFisicaEmpresa* MacroOperFisicaEmpresa() const { return m_objeto; }

    QWidget* pnlDados;
    TKxLocateCode* FK_OPERFISICA;
    TKxLocateCode* FK_EMPRESA;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void AtualizaPainel();
    void AplicaPesquisa();

    TMacroOperFisicaEmpresa* m_objeto;
    QString m_formula;
    bool m_editando = false;
};
