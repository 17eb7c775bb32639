#pragma once

#include <QDialog>

class QFrame;
class QKeyEvent;
class TKxFormKeys;

// The plain base of dialogs: a fixed-size form with a bottom bar, Enter acting
// as Tab, and empty hooks that descendants extend, calling the base first.
//
// A descendant builds its controls in its constructor; FormCreate then runs
// once with every control in place: the creator calls CreateForm() right after
// construction, or the first show does it. Descendants clean up in their
// destructors.
class TGRFrmPadrao : public QDialog {
    Q_OBJECT
public:
    explicit TGRFrmPadrao(QWidget* parent = nullptr);
    ~TGRFrmPadrao() override;

    // Runs FormCreate the first time; later calls do nothing.
    void CreateForm();
    bool FormCriado() const { return m_formCriado; }
    // True once the form has been activated, or shown: work that needs the
    // form really on screen (a page's first show) waits for it.
    bool FormAtivado() const { return m_formAtivado; }

    // Where descendants put their controls (set a layout on it), above the bar.
    QWidget* ClientArea() const { return m_clientArea; }

    QFrame* pnlTop;  // the bottom bar
    QFrame* Bevel3;  // the line over the bar

protected:
    virtual void FormCreate() {}
    // Every show of the form.
    virtual void FormShow() {}
    virtual void FormActivate();
    // Key preview: the form sees each key before its controls. Setting key to 0 swallows it.
    virtual void FormKeyDown(int& key, Qt::KeyboardModifiers shift) {}
    // Enter outside a memo moves to the next control (Shift: the previous one).
    virtual void FormKeyPress(int& key, Qt::KeyboardModifiers shift);

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool PreviewKey(QKeyEvent* event);

    QWidget* m_clientArea;
    TKxFormKeys* m_keys;
    bool m_formCriado = false;
    bool m_formAtivado = false;
};
