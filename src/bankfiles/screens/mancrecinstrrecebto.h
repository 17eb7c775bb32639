#pragma once

#include <QFrame>

class QComboBox;
class QLineEdit;
class QSpinBox;
class TdmCNABProcEnv;

// The collection instructions of the title under the cursor of the remittance
// wizard: late-payment value and its start, the bank's number, the days to
// protest and the two instructions of the bank. What is typed is kept in the
// remittance's data module until the confirmation saves it.
class TmanCRecInstrRecebto final : public QFrame {
    Q_OBJECT
public:
    explicit TmanCRecInstrRecebto(TdmCNABProcEnv* dm, QWidget* parent = nullptr);

    QLineEdit* ValorMoraDiaria;
    QLineEdit* DtMoraDiariaApartir;
    QLineEdit* NumBancario;
    QSpinBox* DiasProtesto;
    QComboBox* FK_InstrucaoCobBanco1;
    QComboBox* FK_InstrucaoCobBanco2;

    // The instructions of the profile's bank, after the profile is chosen.
    void CarregaInstrucoes();
    // The title shown (0: none, the frame disabled).
    void SetTitulo(qint64 chave);
    qint64 Titulo() const { return m_chave; }
    void SetHabilitado(bool habilitado);
    // Checks the typed values and keeps them; false (after the message, with
    // the focus on the control) when one is refused.
    bool ValidaDados();

private:
    void Mostra();
    void AtualizaInstrucoes();

    TdmCNABProcEnv* m_dm;
    qint64 m_chave = 0;
    bool m_mostrando = false;
};
