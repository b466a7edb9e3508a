// kit library basekit
