#pragma once

#include "grfrmpadraowizard.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxMemo;
struct TDiscagem;

// "Titulos em Atraso / LisPBX": lists the company's overdue titles and asks
// the PBX to call the clients of the ticked ones and put them through to its
// automatic attendant.
class TFrmEnviaCobrancaLis final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmEnviaCobrancaLis(QWidget* parent = nullptr);
    ~TFrmEnviaCobrancaLis() override;

    void TbsTitulosShow();
    void TbsDiscarShow();
    TKxDataSet* Titulos() const { return m_titulos.get(); }

    // Places one call; the default asks the company's dialler. Tests put their own.
    static std::function<TDiscagem(const QString& fone)> Disca;

    QLineEdit* EdtDiasAtraso;
    QLineEdit* EdtOperadora;
    QWidget* TbsTitulos;
    TKxDbGrid* DbgTitulos;
    QCheckBox* CkbTodos;
    QWidget* TbsDiscar;
    TKxMemo* vMemo;

protected:
    void FormCreate() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TKxDataSet> m_titulos;
    TKxDataSource* m_ds;
    bool m_criado = false;
};
