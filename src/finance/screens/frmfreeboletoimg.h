#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPrinter>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QSlider;
class QTimer;
class QToolBar;
class TFreeBoletoImagem;

// "Visualização de Boleto": the slips of a TFreeBoletoImagem browsed one at a
// time (buttons or track bar), printed one slip per page in a single job,
// copied to the clipboard or saved as JPEG. Opens maximised.
class TfrmFreeBoletoImg final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFreeBoletoImg(TFreeBoletoImagem* boletos, QWidget* parent = nullptr);
    ~TfrmFreeBoletoImg() override;

    // Shows the current slip and sets the track bar to the list: what the
    // preview does before it is shown.
    void Prepara();
    // Draws the current slip and enables Anterior and Próximo for its place.
    void Exibir();
    // The range the printer carries (all, selection or pages) in one job,
    // each slip stretched over a portrait page.
    void ImprimirBoletos(QPrinter& impressora);

    // The dialogs, replaced by tests: the print dialog (false: cancelled),
    // the printer set-up and the save dialog (empty: cancelled).
    static std::function<bool(QWidget*, QPrinter&, int boletos)> EscolheImpressora;
    static std::function<void(QWidget*, QPrinter&)> ConfiguraImpressora;
    static std::function<QString(QWidget*)> EscolheArquivo;

    QScrollArea* ScrollBox1;
    QLabel* BMPBoleto;
    QToolBar* ToolBar1;
    QSlider* TrackBar1;
    QTimer* TrackTimer;
    QMenu* PopupMenu1;
    QAction* ActionConfigurarImpressora;
    QAction* ActionImprimir;
    QAction* ActionAnterior;
    QAction* ActionProxima;
    QAction* ActionCopiar;
    QAction* ActionSalvarImagem;
    QAction* ActionFecharJanela;

private:
    void Anterior();
    void Proxima();
    void TrackBar1Change(int posicao);
    void Imprimir();
    void Copiar();
    void SalvarImagem();
    // Runs a handler of the window: what it raises is shown, never thrown on.
    void Protegido(const std::function<void()>& acao);

    TFreeBoletoImagem* m_boletos;
    QPrinter m_impressora;
    QElapsedTimer m_ultimaMudanca;
};
