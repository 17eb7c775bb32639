#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QVector>

class TContrato;
class TContratoItem;

// What the adjustment wizard hands over for the notices.
struct TParametrosReajuste {
    bool enviaemail = false;
    bool copia = false;
    int fk_depto = 0;  // the client's contact department; 0: the client's own address
    QString assunto;
    QString corpo;  // "<cliente>", "<contrato>", "<licenca>", "<datareajuste>" replaced
};

// What an adjustment run reports per contract.
struct TResultadoReajuste {
    QString indice;
    TKxDecimal valorAnterior;
    TKxDecimal valorAtual;
    double percentualAplicado = 0;
};

// The contract engine: date arithmetic of billings and adjustments, index
// accumulation and application, corrections of charge and adjustment rows,
// and the status operations the facade wraps in transactions. Stateless.
class TContratoManutencaoHandle final {
public:
    TContratoManutencaoHandle() = delete;

    // --- dates
    static QDate ProximoReajuste(TContratoItem* item, const QDate& data);
    static QDate ProximaCobranca(TContratoItem* item, const QDate& data);
    // `data` moved by `meses` onto the item's due day (the month's last day
    // when the month is shorter).
    static QDate AdicionaMesesVencimento(TContratoItem* item, int meses, const QDate& data);

    // --- index adjustment
    // The compounded percentage of monthly percentages, to four decimals.
    static TKxDecimal AcumulaIndice(const QVector<TKxDecimal>& valores);
    static TKxDecimal CalculaIndice(TContrato* contrato, const QDate& inicio, const QDate& fim);
    // Moves the item cursor to the next item due for adjustment by `data`.
    static bool ReajusteDevido(TContrato* contrato, const QDate& data);
    static void AplicaReajuste(TContrato* contrato, TResultadoReajuste& resultado,
                               const TParametrosReajuste& parametros, const QDate& data);
    static void GravaReajuste(TContrato* contrato, bool manual, bool novo, const TKxDecimal& preco,
                              double percentual, const QDate& data);
    static void EnviaEmailReajuste(const QDate& data, TContrato* contrato, const TParametrosReajuste& parametros);
    // Deactivates the month's adjustments ("MM/YYYY") of the company's
    // contracts that are still their item's latest; earlier ones stay.
    static int CancelaReajustesMes(int empresa, const QString& mesAno);
    static void ExcluirReajuste(TContrato* contrato);

    // --- billing corrections and checks
    static void CancelarUltimaCobranca(TContrato* contrato);
    // The last charge row of the current item takes the date and becomes
    // active; the first one is appended when there is none.
    static void RegistraCobranca(TContrato* contrato, const QDate& data, const TKxDecimal& valor, bool inclui);
    static TKxDecimal TotalContrato(TContrato* contrato);
    static bool DescontoAcimaMaximo(TContrato* contrato);
    static void PreparaGravacao(TContrato* contrato, bool flag);

    // --- status operations (the item ones act on the current item)
    static void Liberar(TContrato* contrato);
    static void Finalizar(TContrato* contrato);
    static void Cancelar(TContrato* contrato, const QString& texto, int motivo);
    static void AguardarLiberacao(TContrato* contrato);
    static void Bloquear(TContrato* contrato, int motivo);
    static void Desbloquear(TContrato* contrato);
    static void AprovarCobranca(TContrato* contrato);
    static void FinalizarItem(TContrato* contrato, int motivo);
    static void BloquearItem(TContrato* contrato, int motivo);
    static void DesbloquearItem(TContrato* contrato);
};
