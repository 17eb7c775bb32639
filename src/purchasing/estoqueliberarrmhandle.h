#pragma once

#include <QDate>

#include <memory>

class TKxDataSet;
class TKxDataSource;

// The requisitions of a company waiting for release up to a date, each
// valued at the average cost of its items, for the batch release. Made for
// one load: the list it builds belongs to the caller.
class TEstoqueLiberarRMHandle final {
public:
    TEstoqueLiberarRMHandle() = default;
    TEstoqueLiberarRMHandle(const TEstoqueLiberarRMHandle&) = delete;
    TEstoqueLiberarRMHandle& operator=(const TEstoqueLiberarRMHandle&) = delete;

    // Pk_Rm, Data, Solicitante, Slot (empty) and valor (money, four places),
    // by key, on the first row.
    std::unique_ptr<TKxDataSet> CarregaRequisicoes(int empresa, const QDate& data);
    // Binds the list last built to the data source.
    void LigaRequisicoes(TKxDataSource* fonte);

    // Releases one requisition in a transaction of its own: straight away
    // when the logged user was authorised for it, otherwise through the
    // approval limit again (which may ask for an authorisation). A refusal is
    // raised.
    static void LiberaRequisicao(qint64 rm);

private:
    TKxDataSet* m_lista = nullptr;
};
