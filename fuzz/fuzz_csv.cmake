rodedu_fuzzer(csv rodedu_storage)
