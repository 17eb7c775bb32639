#pragma once

#include "grfrmpadraowizard.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

// "Exportação Nota Fiscal Paulista": the period's notes of the session
// company in the state consumer-invoice programme's file.
class TFrmExportacaoNFP final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmExportacaoNFP(QWidget* parent = nullptr);
    ~TFrmExportacaoNFP() override;

    QDateEdit* DataIni;
    QDateEdit* DataFin;
    QGroupBox* RgOpTiposNotas;
    QList<QRadioButton*> TiposNotas;
    QGroupBox* RgSentido;
    QList<QRadioButton*> Sentidos;
    QLineEdit* JvFilenameEdit1;
    QToolButton* btnArquivo;
    QWidget* TbsExportar;
    QLabel* LblResultado;

    int TipoNotas() const;
    // 0 "Entrada", 1 "Saída", 2 "Ambas".
    int Sentido() const;

protected:
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void TbsExportarShow();
};
