#pragma once

#include "grfrmpadrao.h"

#include <QList>
#include <QLabel>
#include <QPointer>

class QPushButton;
class QStatusBar;

// "Layout de Etiqueta": the printed fields on a white area the size of one
// label, dragged with the mouse or moved a pixel at a time with Ctrl and the
// arrows; a bar code (a row of "|") is widened or narrowed with Shift and the
// arrows. Pixels count at a fixed 96 per inch, so a label prints alike on
// every workstation.
class TFrmEtiquetaLayOut final : public TGRFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmEtiquetaLayOut(QWidget* parent = nullptr);
    ~TFrmEtiquetaLayOut() override;

    // The layout text after the form closes (unchanged when cancelled).
    static QString Edita(const QString& colunas, const QString& exibicao, const QString& posicoes,
                         const QString& modelo);

    void MontaCampos(const QString& colunas, const QString& exibicao);
    void AjustaTamanho(const QString& modelo);
    void SelecionaCampo(QLabel* campo);
    void MoveCampo(QLabel* campo, const QPoint& canto);
    // The keys of the selected field; false when the move would leave the area.
    bool Tecla(int tecla, Qt::KeyboardModifiers modificadores);
    QString GravaPosicoes() const;
    void spLimparClick();

    QString Posicoes;
    QWidget* plnArea;
    QStatusBar* Status;
    QPushButton* spOk;
    QPushButton* spCancelar;
    QPushButton* spLimpar;
    const QList<QLabel*>& Campos() const { return m_campos; }
    QLabel* Selecionado() const { return m_selecionado; }

protected:
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MostraPosicao();

    QList<QLabel*> m_campos;
    QPointer<QLabel> m_selecionado;
    QPoint m_arrasto;
};
