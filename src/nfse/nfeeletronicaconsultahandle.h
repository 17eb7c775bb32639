#pragma once

#include <QDate>

#include <memory>

class TKxDataSet;

// The RPS sent within a period of transmission dates, with what the city
// returned for them; releasing one clears its transmission, so the next RPS
// file takes it again.
class TNFEEletronicaConsultaHandle final {
public:
    TNFEEletronicaConsultaHandle();
    ~TNFEEletronicaConsultaHandle();
    TNFEEletronicaConsultaHandle(const TNFEEletronicaConsultaHandle&) = delete;
    TNFEEletronicaConsultaHandle& operator=(const TNFEEletronicaConsultaHandle&) = delete;

    int Empresa = 0;
    QDate DataInicial;
    QDate DataFinal;

    TKxDataSet* GetConsulta() const { return m_consulta.get(); }
    void Consulta();
    // Clears the transmission of the records given (all in one transaction);
    // answers how many were released.
    static int LiberaReenvio(const QList<int>& notasEletronicas);

private:
    std::unique_ptr<TKxDataSet> m_consulta;
};
