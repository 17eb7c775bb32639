#pragma once

#include "grfrmpadraowizard.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

// "Royalties": the royalties of a period printed per licensor, or turned into
// payable titles, one per licensor, with the log of the period.
class TFrmRelatorioRoyalties final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmRelatorioRoyalties(QWidget* parent = nullptr);
    ~TFrmRelatorioRoyalties() override;

    QDateEdit* edtDataInicial;
    QDateEdit* edtDataFinal;
    QDateEdit* edtDataBase;
    QLineEdit* edtDolar;
    QCheckBox* chkTodos;
    QComboBox* cbLicenciador;
    QComboBox* cbProcesso;
    QComboBox* cbApropriacao;
    QWidget* tsResultado;
    QLabel* lblResultado;

    // The checks and the chosen process; false (back on the first page) on a refusal.
    bool Processa();
    // The start date proposed for the chosen licensor: the end of its last logged period, else today.
    void PropoeDataInicial();

protected:
    void FormShow() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    bool Recusa(const QString& mensagem, QWidget* campo);
    void CarregaListas();
};
