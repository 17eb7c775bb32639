#pragma once

#include "grfrmpadrao.h"

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// "Configuração Modelo de Etiqueta": the paper, margins, label geometry,
// fill order, font and, for a thermal printer, its label text and port.
class TfrmModeloEtiqueta final : public TGRFrmPadrao {
    Q_OBJECT
public:
    explicit TfrmModeloEtiqueta(QWidget* parent = nullptr);
    ~TfrmModeloEtiqueta() override;

    // Opens the form modally for the model key in mode "NOVO" or "EDITAR".
    static void Edita(const QString& chave, const QString& modo);
    // The font dialog; tests put a scripted choice in its place.
    static std::function<bool(QFont& fonte)> EscolheFonte;

    void CarregaModelo();
    void GravaModelo();
    void kxcbTamanhoPapelChange();
    void SpeedButton1Click();

    QString Chave;
    QString Modo;
    QComboBox* kxcbTamanhoPapel;
    QLineEdit* kxleLarguraPagina;
    QLineEdit* kxleAlturaPagina;
    QLineEdit* kxleMargemSuperior;
    QLineEdit* kxleMargemInferior;
    QLineEdit* kxleMargemEsquerda;
    QLineEdit* kxleMargemDireita;
    QRadioButton* rbRetrato;
    QRadioButton* rbPaisagem;
    QLineEdit* kxleNumeroEtiquetaPorPagina;
    QLineEdit* kxleNumeroColunaPorPagina;
    QLineEdit* kxleAlturaEtiqueta;
    QLineEdit* kxleLarguraEntreColunas;
    QRadioButton* rbLinhaColuna;
    QRadioButton* rbColunaLinha;
    QLabel* lblNomeFonte;
    QLabel* lblTamanhoFonte;
    QGroupBox* gbTermica;
    QPlainTextEdit* MemoTermica;
    QLineEdit* EdtPorta;
    QPushButton* SpeedButton1;  // &Fonte
    QPushButton* SpeedButton2;  // &Gravar
    QPushButton* SpeedButton3;  // &Cancelar
};
