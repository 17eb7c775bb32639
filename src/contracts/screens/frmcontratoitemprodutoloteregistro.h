#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QPushButton;
class TContratoItemProdutoLoteRegistroHandle;
class TKxDataSource;
class TKxDbGrid;

// "Registro do ítem": the registers (serials, licences) of the product's lots
// tied to one contract item; the ticked free ones are tied and the ticked
// tied ones untied on "Finalizar", a new register is made and tied at once.
class TfrmContratoItemProdutoLoteRegistro final : public QDialog {
    Q_OBJECT
public:
    TfrmContratoItemProdutoLoteRegistro(const QString& produto, qint64 cliente, qint64 item, QWidget* parent = nullptr);
    ~TfrmContratoItemProdutoLoteRegistro() override;

    static void Executa(const QString& produto, qint64 cliente, qint64 item);

    // The input boxes' answers (number and description); tests put their own.
    static std::function<bool(QString& registro, QString& descricao)> PedeRegistro;

    // The free registers are status 1 in this system (TProdutoLoteRegistro).
    static constexpr int StatusLivre = 1;

    void Abre();
    void btnIncluirClick();
    void btnFinalizarClick();

    TContratoItemProdutoLoteRegistroHandle* Handle() const { return m_handle.get(); }

    TKxDbGrid* grdDisponiveis;
    TKxDbGrid* grdSelecionados;
    QPushButton* btnIncluir;
    QPushButton* btnFinalizar;
    QPushButton* btnCancelar;

private:
    QString m_produto;
    qint64 m_cliente;
    qint64 m_item;
    std::unique_ptr<TContratoItemProdutoLoteRegistroHandle> m_handle;
    TKxDataSource* m_dsDisponiveis;
    TKxDataSource* m_dsSelecionados;
};
