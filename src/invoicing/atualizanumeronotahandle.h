#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class TKxDataSet;

// The renumbering and redating of issued outgoing notes of one series and
// day. Only notes the tax authority never heard of are offered: a note with
// an NF-e receipt or protocol keeps the number and date its access key holds.
class TAtualizaNumeroNotaHandle final {
public:
    TAtualizaNumeroNotaHandle() = delete;

    struct TFiltro {
        QDate Emissao;
        QString Serie;
        bool SomenteContratos = false;
    };

    // The company's issued notes (status 2) of the series and day: PK_PEDIDONOTA,
    // NUMERO, DATAEMISSAO, NOME (client), TOTALGERAL, by number.
    static std::unique_ptr<TKxDataSet> Lista(const TFiltro& filtro);

    // In one transaction, for each note in the order given: a new number from
    // the series counter, locked until the end (when `renumerar`), and the new
    // emission and exit dates. Any failure rolls everything back and is raised
    // again. `log` gets the lines of the processing memo.
    static void Processa(const QVector<qint64>& notas, const QDate& novaData, bool renumerar,
                         const std::function<void(const QString&)>& log = {});

    // Test seam: run after each note is saved.
    static inline std::function<void(qint64 nota)> DepoisDeGravar;
};
