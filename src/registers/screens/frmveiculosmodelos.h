#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QWidget;
class TKxDBEdit;
class TKxLocateCode;
class TLabelDBEdit;
class TVeiculosModelos;

// "Modelos": the vehicle models, each of one brand, with an optional picture
// kept as a file in the pictures folder (TVeiculosModelos::PastaImagens).
class TfrmVeiculosModelos : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    explicit TfrmVeiculosModelos(QWidget* parent = nullptr);
    ~TfrmVeiculosModelos() override;

    TVeiculosModelos* Modelo() const { return m_modelo; }

    QWidget* pnlDados;
    TKxDBEdit* edtCodigo;
    TLabelDBEdit* edtModelo;
    TKxLocateCode* fk_marca;
    QLabel* Image1;
    QPushButton* btnImagem;

    // Picks the picture to load ("Somente BMP"); tests replace it.
    std::function<QString()> EscolheImagem;

    void KxPagDadosShow() override;
    // "Buscar Imagem": the chosen bitmap becomes the model's picture.
    void btnImagemClick();
    // The current model's picture, when its file exists; none otherwise.
    void MostraImagem();

protected:
    void FormCreate() override;
    void FormActivate() override;

private:
    void AtualizaPainel();

    TVeiculosModelos* m_modelo;
};
