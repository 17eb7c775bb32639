#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TGRCalcKeyPad;
class TGRCalcTable;
class TGRFrmEditVar;
class TGRMetaData;
class TGRXMLReader;

// The formula editor: the calculator table across the bottom, the tree of
// document values and the list of variables to add from, and the keypad.
// Typed keys go through the keypad ("." as ","; ")" never typed: "(" makes
// the pair), Backspace deletes, the arrows move by whole tokens.
class TFraEquac : public QWidget {
    Q_OBJECT
public:
    explicit TFraEquac(QWidget* parent = nullptr);
    ~TFraEquac() override;

    TGRCalcTable* Calc;
    QTreeWidget* Tree;
    QPushButton* btnAddTree;
    QTreeWidget* Vars;
    QPushButton* btnAddVari;
    QPushButton* btnEditVar;
    QPushButton* btnExcVar;
    QPushButton* btnAddVar;
    TGRCalcKeyPad* KeyPad;
    // The field tree below "Campos".
    TGRXMLReader* Propriedades;
    // Runs the variable dialog modally: true unless cancelled. Tests replace it.
    std::function<bool(TGRFrmEditVar*)> ExecutaDialogoVar;

    void SetFormula(const QString& formula) { m_formula = formula; }
    QString GetFormula() const;
    void Carrega();
    void CarregaVariaveis();
    void CarregaCampos();
    void AtualizaBotoes();
    // "NOVO", "EDITAR" or "EXCLUIR".
    void EditaVariavel(const QString& acao);
    void AdicionaCampo();
    void AdicionaVariavel();
    // Answers whether the key was taken.
    bool TeclaDigitada(int tecla, const QString& texto);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    TGRMetaData* Meta() const;
    QString m_formula;
};
