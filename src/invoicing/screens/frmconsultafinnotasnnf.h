#pragma once

#include <QDialog>

#include <memory>

class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TNotaSaida;

// "Consulta de Títulos gerados": the titles a note generated (receivables of
// an outgoing note, kind 215; payables of an incoming note, kind 220). A
// double click on a receivable opens its register.
class TFrmConsultaFinNotasNNF final : public QDialog {
    Q_OBJECT
    // The note and its kind, for the screens that open it by its class name.
    Q_PROPERTY(qint64 Nota MEMBER m_nota)
    Q_PROPERTY(int TipoDocumento MEMBER m_tipo)
public:
    Q_INVOKABLE explicit TFrmConsultaFinNotasNNF(QWidget* parent = nullptr);
    TFrmConsultaFinNotasNNF(qint64 nota, int tipoDocumento, QWidget* parent = nullptr);
    ~TFrmConsultaFinNotasNNF() override;

    static void Executa(qint64 nota, int tipoDocumento);
    // The titles of the note and kind set, modal.
    Q_INVOKABLE void Consulta();
    void Abre();
    void GridDblClick();

    TKxDbGrid* grid;
    TKxDataSet* Dados() const { return m_dados.get(); }

private:
    qint64 m_nota = 0;
    int m_tipo = 0;
    std::unique_ptr<TKxDataSet> m_dados;
    TKxDataSource* m_ds;
};

// "Consulta de Pedidos de Origem": the sales orders an outgoing note billed;
// a double click opens the order.
class TFrmNotaSaidaPedidosNNF final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmNotaSaidaPedidosNNF(TNotaSaida* nota, QWidget* parent = nullptr);
    ~TFrmNotaSaidaPedidosNNF() override;

    static void Executa(TNotaSaida* nota);
    void Abre();
    void GridDblClick();

    TKxDbGrid* grid;
    TKxDataSet* Dados() const { return m_dados.get(); }

private:
    TNotaSaida* m_nota;
    std::unique_ptr<TKxDataSet> m_dados;
    TKxDataSource* m_ds;
};
