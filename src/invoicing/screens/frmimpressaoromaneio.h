#pragma once

#include "grfrmpadraowizard.h"

#include <QDate>

#include <memory>

class QDateEdit;
class QLineEdit;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// "Emite Romaneios": the manifests that left in a period, ticked and printed
// on the character grid, each on its own sheets.
class TfrmImpressaoRomaneio final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmImpressaoRomaneio(QWidget* parent = nullptr);
    ~TfrmImpressaoRomaneio() override;

    // Handlers, also for tests.
    void lbeInicialExit();
    void lbeFinalExit();
    void btnFinishClick();
    // The keys of the ticked manifests in grid order.
    QStringList RomaneiosMarcados() const;

    QLineEdit* lbeInicial;
    QLineEdit* lbeFinal;
    QDateEdit* DTPDataInicial;
    QDateEdit* DTPDataFinal;
    QWidget* tsRomaneios;
    TKxDbGrid* KXDBGNotas;

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void AbreRomaneios();
    static QDate LeData(QLineEdit* edit);

    std::unique_ptr<TKxDataSet> m_romaneios;
    TKxDataSource* m_ds;
};
