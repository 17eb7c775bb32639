#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class TGRCalcKeyPad;
class TGRCalcTable;
class TGRCategorie;
class TGRFraTreeCat;
class TGRFrmEditVar;
class TGRMetaData;

// One arithmetic formula on the calculator strip, from the category's
// numeric fields, numbers, operators and the report variables (GRVARS).
class TFraEquation final : public QWidget {
    Q_OBJECT
public:
    explicit TFraEquation(QWidget* parent = nullptr);

    TGRCalcKeyPad* KeyPad = nullptr;
    TGRCalcTable* Calc = nullptr;
    TGRFraTreeCat* FraTree = nullptr;
    QTreeWidget* Vars = nullptr;
    QPushButton* btnAddTree = nullptr;
    QPushButton* btnAddVar = nullptr;
    QPushButton* btnNewVar = nullptr;
    QPushButton* btnEditVar = nullptr;
    QPushButton* btnDelVar = nullptr;
    // Nil: the program's report meta data.
    TGRMetaData* Meta = nullptr;
    // The variable dialog; tests answer it (nil: the modal dialog).
    std::function<bool(TGRFrmEditVar*)> ExecEditVar;

    void SetEquation(const QString& text) { m_equation = text; }
    void SetCategory(TGRCategorie* categorie) { m_categorie = categorie; }
    void Setup();
    QString GetEquation() const;
    void FocusStrip();
    // A key typed on the frame; true when the frame took it.
    bool KeyTyped(int key, const QString& text);
    void AddField();
    void AddVariable();
    // "NOVA", "EDITAR" or "EXCLUIR".
    void EditVariable(const QString& action);
    void FillVariables();
    void UpdateButtons();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TGRMetaData* MetaData() const;

    QString m_equation;
    TGRCategorie* m_categorie = nullptr;
};

// "Equação": a named calculated field, checked before it is taken.
class TGRFrmEquation final : public QDialog {
    Q_OBJECT
public:
    explicit TGRFrmEquation(QWidget* parent = nullptr);

    QLineEdit* edName = nullptr;
    TFraEquation* fraEquation = nullptr;
    QPushButton* btnValidar = nullptr;
    QPushButton* btnOK = nullptr;

    void SetCategory(TGRCategorie* categorie);
    void SetEquation(const QString& text, const QString& name);
    QString GetEquation() const;
    // "&Validar Equação": whether the formula is valid, with its message.
    bool Validate();
    // "&OK": closes only with a valid formula and a name.
    void OkClick();

protected:
    void showEvent(QShowEvent* event) override;
};
