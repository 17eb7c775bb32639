#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QPushButton;
class TKxClientDataSet;
class TKxDataSource;
class TKxLocateCode;

// "Relatório de comissões": the commissions of a range of sellers settled or
// generated in a period, printed per seller and client with the receipt the
// seller signs.
class TfrmComissoesRelatorio final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmComissoesRelatorio(QWidget* parent = nullptr);
    ~TfrmComissoesRelatorio() override;

    // The exit check of "Vendedor final": a final seller below the first is
    // refused; "&Imprimir" is enabled exactly when both are given.
    bool ValidaVendedorFinal();
    void btnImprimirClick();
    qint64 VendedorInicial() const { return Chave("FK_VENDEDORINICIAL"); }
    qint64 VendedorFinal() const { return Chave("FK_VENDEDORFINAL"); }

    TKxLocateCode* lcVendedorInicial;
    TKxLocateCode* lcVendedorFinal;
    QDateEdit* dtInicial;
    QDateEdit* dtFinal;
    QCheckBox* chkSintetico;
    QPushButton* btnImprimir;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    qint64 Chave(const char* campo) const;
    void AtualizaImprimir();

    std::unique_ptr<TKxClientDataSet> m_filtros;
    TKxDataSource* m_dsFiltros;
    bool m_ativado = false;
};
