#pragma once

#include <QDialog>

#include <memory>

class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// "Consulta Notas Geradas pelo Contrato": the notes that billed one contract
// item; a double click opens the note on its screen.
class TFrmConsultaNotasGeradas final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConsultaNotasGeradas(qint64 item, QWidget* parent = nullptr);
    ~TFrmConsultaNotasGeradas() override;

    static void Executa(qint64 item);

    void Abre();
    void dbgDblClick();
    TKxDataSet* Notas() const { return m_notas.get(); }

    TKxDbGrid* dbg;
    QPushButton* btnFechar;

private:
    qint64 m_item;
    std::unique_ptr<TKxDataSet> m_notas;
    TKxDataSource* m_ds;
};

// "Reajuste Efetuado": the adjustments of the contract's current item, with
// "Desativar" for the last one.
class TContrato;
class TFrmContratoItemReajuste final : public QDialog {
    Q_OBJECT
public:
    TFrmContratoItemReajuste(TContrato* contrato, QWidget* parent = nullptr);
    ~TFrmContratoItemReajuste() override;
    static void Executa(TKxDataSet* dataSetContrato, TContrato* contrato);
    void btnDesativarClick();

    TKxDbGrid* dbg;
    QPushButton* btnDesativar;

private:
    TContrato* m_contrato;
    TKxDataSource* m_ds;
};

// "Cobranca Efetuada": a grid of the charge columns, bound to no data set.
class TFrmContratoItemCobranca final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmContratoItemCobranca(QWidget* parent = nullptr);
    ~TFrmContratoItemCobranca() override;
    static void Executa(TKxDataSet* dataSetContrato, TContrato* contrato);

    TKxDbGrid* dbg;
};
