#pragma once

#include "formpadraogeral.h"

#include <memory>

class QComboBox;
class QPushButton;
class QTableWidget;
class TLiberacaoOSPreventiva;

// "Liberação de  O.S. Preventiva": the rented machines whose preventive items
// are due, with those items; the machines marked are released as preventive
// orders in one transaction.
class TManLiberacaoOSPreventiva final : public TFormPadraoGeral {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManLiberacaoOSPreventiva(QWidget* parent = nullptr);
    ~TManLiberacaoOSPreventiva() override;

    TLiberacaoOSPreventiva* Liberacao() const { return m_liberacao.get(); }
    QComboBox* cbEmpresa;
    QTableWidget* KXDBGContrato;
    QTableWidget* dbgPreventiva;
    QPushButton* btnProcessar;
    QPushButton* btnMarcarTodos;
    QPushButton* btnLiberar;

    void Processa();
    void MarcaTodos();
    void Libera();
    void MostraEquipamentos();
    void MostraItens();

private:
    std::unique_ptr<TLiberacaoOSPreventiva> m_liberacao;
    bool m_mostrando = false;
};
