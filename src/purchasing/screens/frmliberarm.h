#pragma once

#include "frmliberarbase.h"

#include <memory>

class TKxDataSet;

// "Liberar Requisições de Material": the company's requisitions waiting for
// release up to a date, valued at average cost and coloured against the
// user's approval limit; the ticked ones are released one by one, each in a
// transaction of its own, an authorised one straight away and any other
// through the limit again.
class TFrmLiberaRM final : public TFrmLiberarBase {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmLiberaRM(QWidget* parent = nullptr);
    ~TFrmLiberaRM() override;

    TKxDataSet* Lista() const { return m_lista.get(); }

    // Handlers, also for tests.
    void CarregaRequisicoes();
    void LiberarRequisicoes() { LiberaMarcados(); }
    void DetalhesRequisicao();

    QLineEdit* edtEmpresa;
    QDateEdit* dtpEmissao;
    QWidget* tbsRequisicoes;
    TKxDbGrid* gridRequisicoes;
    QGroupBox* pnlAlcada;
    QPushButton* btnSolicitar;
    QPushButton* btnRever;
    QPushButton* btnLiberar;
    QPushButton* btnDetalhes;
    QPushButton* btnMarcarTodos;
    QPushButton* btnDesmarcarTodos;

protected:
    void PaginaExibida(QWidget* sheet) override;
    void ConfiguraAlcada(TAlcadaLiberacao& alcada) override;
    void Libera(const QVector<qint64>& chaves, const std::function<void()>& passo) override;
    // The colours stay those of the last marking until it is run again.
    void ReleLista() override { CarregaRequisicoes(); }

private:
    std::unique_ptr<TKxDataSet> m_lista;
};
