#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

class TKxDataSet;

// The duplicatas of issued outgoing notes: the list searched by note range
// and emission dates, and the printing of chosen titles, one page per title,
// on the layout of the company's finance preference.
class TDuplicataBufferHandle final {
public:
    TDuplicataBufferHandle();
    ~TDuplicataBufferHandle();

    // Empty limits (blank text, invalid date) are left out.
    void Pesquisa(int empresa, const QString& notaInicial, const QString& notaFinal, const QDate& emissaoInicial,
                  const QDate& emissaoFinal);
    TKxDataSet* DataSet() const { return m_duplicatas.get(); }
    QString NotaInicial() const { return m_notaInicial; }
    QString NotaFinal() const { return m_notaFinal; }

    // Asks for layout and printer (kind "DUPLICATA"), then prints each title
    // key in order on the printer chosen, for this print only. Cancelling
    // refuses with "-Impressão Cancelada" and prints nothing.
    void Imprime(const QStringList& chaves, int empresa);

    static QString SqlNotas();

private:
    std::unique_ptr<TKxDataSet> m_duplicatas;
    QString m_notaInicial;
    QString m_notaFinal;
};
