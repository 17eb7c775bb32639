#pragma once

#include "kxvalues.h"

#include <QDialog>

#include <memory>

class QDateEdit;
class QGroupBox;
class QPushButton;
class QTableWidget;
class TItemLoteRegistroHandle;

// "Registro do ítem": the registrations an order or note item carries; those
// already linked can be marked to leave, the available ones to join. The
// document type ("2" sales order, "3" incoming note, "4" outgoing note) comes
// from the caller and chooses the link tables.
class TfrmItemNotaProdutoLoteRegistro final : public QDialog {
    Q_OBJECT
public:
    struct TParametros {
        qint64 Item = 0;
        QString Produto;
        int GrupoProduto = 0;
        qint64 CliFor = 0;
        TKxDecimal Quantidade;
        qint64 PedidoNota = 0;
        int Status = 1;
        QString TipoDocumento;
    };

    explicit TfrmItemNotaProdutoLoteRegistro(const TParametros& parametros, QWidget* parent = nullptr);
    ~TfrmItemNotaProdutoLoteRegistro() override;

    // True when registrations were pre-selected on opening.
    static bool Executa(qint64 item, const QString& produto, int grupoProduto, qint64 cliFor,
                        const TKxDecimal& quantidade, qint64 pedidoNota, int status, const QString& tipoDocumento);

    // Loads both lists (the page being shown).
    void Carrega();
    // Pre-marks one available registration per whole unit when nothing is
    // linked yet; true when it marked any.
    bool Ativa();
    // Checks the quantity and saves; false when refused (the dialog stays).
    bool Finaliza();

    void MarcaDisponivel(int linha, bool marcado);
    void MarcaItem(int linha, bool marcado);
    bool DisponivelMarcado(int linha) const;

    TItemLoteRegistroHandle* Handle() const { return m_handle.get(); }
    QGroupBox* grpItem = nullptr;
    QTableWidget* gdItem = nullptr;
    QTableWidget* gdDisponiveis = nullptr;
    QDateEdit* edtGarantia = nullptr;
    QWidget* pnlGarantia = nullptr;
    QPushButton* btnFinish = nullptr;
    QPushButton* btnCancelar = nullptr;

private:
    void PreencheGrades();

    TParametros m_parametros;
    std::unique_ptr<TItemLoteRegistroHandle> m_handle;
    bool m_preenchendo = false;
};
