#pragma once

#include <QFont>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <functional>

class QWidget;
class TFrmConfiguraVisibilidadeObjtos;

// Each user's own arrangement of a register screen's captioned edits, look-ups
// and check boxes: position, size, caption, caption font and font. It lives in
// the user's settings row of the screen (TEnvironmentPesist's key, node
// "Layout"), beside the choices the visibility tool keeps there (node
// "Visibilidade"), so one row per user and screen holds both and no user can
// write another's unless an administrator chooses that user.
//
// Visibility and enablement are never part of a layout: they stay with the
// visibility tool, the user's rights and the confidential-field rule, which
// Aplica runs after the stored layout so that a layout cannot undo them.
//
// The controls kept must sit in panels without a layout manager (absolute
// geometry), or the stored position would be overridden by the panel.
//
// Use: create it in FormCreate with the screen, set AplicaDireitos and
// Confidenciais, call Aplica in FormShow after the inherited show, wire the
// two tool buttons to AbreVisibilidade / AbreDesigner (the visibility button
// visible only when PodeConfigurarVisibilidade()), and call Fecha on close.
class TLayoutUsuario final : public QObject {
    Q_OBJECT
public:
    static const QString Node;  // "Layout"

    // Owned by (and working on) the screen.
    explicit TLayoutUsuario(QWidget* form);
    ~TLayoutUsuario() override;

    QWidget* Form() const { return m_form; }

    // Whether a control's layout is kept: a captioned data-aware edit, a code
    // look-up or a data-aware check box with a plain name.
    static bool Guardado(const QWidget* controle);
    QList<QWidget*> Controles() const;

    // The screen's rights (enablement and visibility that depend on the user's
    // activities), run by Aplica after the stored layout.
    std::function<void()> AplicaDireitos;
    // Controls that, when the general parameter "CamposConfidenciais" is "0",
    // only administrators see.
    QList<QPointer<QWidget>> Confidenciais;
    // True when the parameter is not "0" or the logged user is an administrator.
    static bool VeConfidenciais();

    // The logged user's stored layout, then AplicaDireitos, then the
    // confidential rule. Call once the screen is built (FormShow).
    void Aplica();
    // Only the stored layout of one user: stored values of other properties
    // (an old "Visible" or "Enabled" among them) are ignored.
    void AplicaLayout(qint64 idCooperador);
    // Writes the current layout of the kept controls into the user's row,
    // in one transaction, leaving the row's other settings as they are.
    void Salva(qint64 idCooperador) const;

    // The visibility tool is for administrators only.
    static bool PodeConfigurarVisibilidade();
    // Opens the visibility tool on the screen (refused with a message for a
    // user who is not an administrator). The user chosen there becomes the
    // user whose layout closing the screen writes.
    TFrmConfiguraVisibilidadeObjtos* AbreVisibilidade();

    // The design mode: drag moves a kept control, dragging its lower right
    // corner resizes it, a double-click asks its caption and the context menu
    // its font. Nothing else can be changed.
    void AbreDesigner();
    void FechaDesigner();
    bool EmDesign() const { return m_emDesign; }
    // Set by either tool; only then does Fecha write anything.
    bool DesignerUsado() const { return m_usado; }
    // The user whose row Fecha writes: the logged user, or the one an
    // administrator chose in the visibility tool.
    qint64 UsuarioDestino() const;

    // The single changes of the design mode, for kept controls only (others
    // are left as they are and false is answered).
    bool Move(QWidget* controle, const QPoint& posicao);
    bool Redimensiona(QWidget* controle, const QSize& tamanho);
    bool AlteraCaption(QWidget* controle, const QString& caption);
    bool AlteraFonte(QWidget* controle, const QFont& fonte);

    static QString Caption(const QWidget* controle);

    // On closing the screen: leaves the design mode and, when a tool was
    // used, writes the layout for UsuarioDestino; otherwise writes nothing.
    void Fecha();

    // The design mode's questions; replaceable so tests never block.
    static std::function<bool(QWidget* controle, QString* caption)> PerguntaCaption;
    static std::function<bool(QWidget* controle, QFont* fonte)> PerguntaFonte;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* ControleDe(QObject* objeto) const;

    QPointer<QWidget> m_form;
    bool m_emDesign = false;
    bool m_usado = false;
    qint64 m_usuarioEscolhido = 0;
    // Drag state of the design mode.
    QPointer<QWidget> m_arrastado;
    QPoint m_inicioMouse;
    QPoint m_inicioPos;
    QSize m_inicioTamanho;
    bool m_redimensionando = false;
};
